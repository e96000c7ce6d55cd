#!/usr/bin/env node
// Renders the window's background picture, assets/starfield.png: a real piece
// of sky, Orion and its neighbours, from the Hipparcos stars to magnitude 8 of
// the npm package d3-celestial (positions at J2000).
//
// The picture is 800 x 551 pixels and the window stretches it over its client
// area, 585 x 519 pixels. Stars are drawn wider than tall by the inverse of
// that stretch, so that on the screen the sky is undistorted and the stars are
// round. Stars are sized by magnitude and tinted by colour index; the sky stays
// dark so that the panels' white and yellow texts stay readable.
//
// Run from scripts/: npm ci && node make-starfield.js

'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const WIDTH = 800;
const HEIGHT = 551;
// What the window shows the picture as, in pixels.
const SHOWN_W = 585;
const SHOWN_H = 519;
const STRETCH_X = SHOWN_W / WIDTH;
const STRETCH_Y = SHOWN_H / HEIGHT;

// Centre of the field and its width on the screen.
const CENTRE_RA_DEG = 86.0;   // 5 h 44 min
const CENTRE_DEC_DEG = 3.0;
const SHOWN_FIELD_DEG = 62;   // across the window
const LIMITING_MAG = 8.0;

const DEG = Math.PI / 180;

// Gnomonic projection onto the tangent plane at the centre; null behind it.
function project(raDeg, decDeg) {
  const a = raDeg * DEG, d = decDeg * DEG;
  const a0 = CENTRE_RA_DEG * DEG, d0 = CENTRE_DEC_DEG * DEG;
  const cosc = Math.sin(d0) * Math.sin(d) + Math.cos(d0) * Math.cos(d) * Math.cos(a - a0);
  if (cosc <= 0.2) return null;
  // East is to the left, as the sky is seen from below.
  const xi = -(Math.cos(d) * Math.sin(a - a0)) / cosc;
  const eta = (Math.cos(d0) * Math.sin(d) - Math.sin(d0) * Math.cos(d) * Math.cos(a - a0)) / cosc;
  return [xi, eta];
}

const shownPxPerUnit = SHOWN_W / (2 * Math.tan((SHOWN_FIELD_DEG / 2) * DEG));

function toPicture([xi, eta]) {
  const sx = SHOWN_W / 2 + xi * shownPxPerUnit;
  const sy = SHOWN_H / 2 - eta * shownPxPerUnit;
  return [sx / STRETCH_X, sy / STRETCH_Y];
}

// Colour of a star from its B-V index: the temperature by Ballesteros (2012),
// then an approximate black-body colour, kept pale.
function tint(bv) {
  const b = Math.min(2.0, Math.max(-0.4, Number.isFinite(bv) ? bv : 0.6));
  const t = 4600 * (1 / (0.92 * b + 1.7) + 1 / (0.92 * b + 0.62));
  const k = t / 100;
  let r, g, bl;
  if (k <= 66) {
    r = 255;
    g = 99.47 * Math.log(k) - 161.12;
    bl = k <= 19 ? 0 : 138.52 * Math.log(k - 10) - 305.04;
  } else {
    r = 329.7 * Math.pow(k - 60, -0.1332);
    g = 288.12 * Math.pow(k - 60, -0.0755);
    bl = 255;
  }
  const c = [r, g, bl].map((v) => Math.min(255, Math.max(0, v)) / 255);
  const pale = 0.3;   // mix toward white
  return c.map((v) => pale + (1 - pale) * v);
}

// A small reproducible random sequence for the sky's faint grain.
function grain(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 4294967296;
  };
}

function render(stars) {
  const img = new Float32Array(WIDTH * HEIGHT * 3);
  const sky = [3, 4, 10].map((v) => v / 255);
  const rnd = grain(1993);
  for (let i = 0; i < WIDTH * HEIGHT; i++) {
    const n = (rnd() - 0.5) * 3 / 255;
    img[3 * i] = sky[0] + n;
    img[3 * i + 1] = sky[1] + n;
    img[3 * i + 2] = sky[2] + n;
  }
  let drawn = 0;
  for (const star of stars) {
    const mag = star.properties.mag;
    if (!(mag <= LIMITING_MAG)) continue;
    let [ra, dec] = star.geometry.coordinates;
    if (ra < 0) ra += 360;
    const tp = project(ra, dec);
    if (!tp) continue;
    const [px, py] = toPicture(tp);
    if (px < -20 || py < -20 || px > WIDTH + 20 || py > HEIGHT + 20) continue;
    drawn++;
    // Brightness and size on the screen, in shown pixels.
    // Brighter stars are both brighter and wider, as on a photograph.
    const sigma = 0.42 + 0.17 * Math.max(0, 5.5 - mag);
    const peak = Math.min(3, 0.1 + 0.32 * (LIMITING_MAG - mag));
    const sxPic = sigma / STRETCH_X, syPic = sigma / STRETCH_Y;
    const colour = tint(Number(star.properties.bv));
    const reach = 4;
    const x0 = Math.max(0, Math.floor(px - reach * sxPic)), x1 = Math.min(WIDTH - 1, Math.ceil(px + reach * sxPic));
    const y0 = Math.max(0, Math.floor(py - reach * syPic)), y1 = Math.min(HEIGHT - 1, Math.ceil(py + reach * syPic));
    for (let y = y0; y <= y1; y++) {
      for (let x = x0; x <= x1; x++) {
        const dx = (x + 0.5 - px) / sxPic, dy = (y + 0.5 - py) / syPic;
        const v = peak * Math.exp(-0.5 * (dx * dx + dy * dy));
        if (v < 1e-4) continue;
        const o = 3 * (y * WIDTH + x);
        img[o] += v * colour[0];
        img[o + 1] += v * colour[1];
        img[o + 2] += v * colour[2];
      }
    }
  }
  // A soft shoulder, so bright stars saturate gently and keep their tint.
  const bytes = Buffer.alloc(WIDTH * HEIGHT * 3);
  for (let i = 0; i < img.length; i++) {
    const v = img[i];
    const shown = v < 0.6 ? v : 0.6 + 0.4 * (1 - Math.exp(-(v - 0.6) / 0.4));
    bytes[i] = Math.round(255 * Math.min(1, Math.max(0, shown)));
  }
  return { bytes, drawn };
}

// PNG writer: 8-bit RGB, no interlace, every row with filter 0.
const CRC_TABLE = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();

function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

function png(rgb, width, height) {
  const raw = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++) {
    raw[y * (width * 3 + 1)] = 0;
    rgb.copy(raw, y * (width * 3 + 1) + 1, y * width * 3, (y + 1) * width * 3);
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8;  // bit depth
  ihdr[9] = 2;  // colour type: RGB
  const text = Buffer.from('Comment\0Stars: Hipparcos catalogue (ESA 1997) via d3-celestial; made by scripts/make-starfield.js', 'latin1');
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('tEXt', text),
    chunk('IDAT', zlib.deflateSync(raw, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

function main() {
  const file = require.resolve('d3-celestial/data/stars.8.json');
  const stars = JSON.parse(fs.readFileSync(file, 'utf8')).features;
  stars.sort((a, b) => b.properties.mag - a.properties.mag);  // faint first, bright on top
  const { bytes, drawn } = render(stars);
  const target = path.join(__dirname, '..', 'assets', 'starfield.png');
  fs.writeFileSync(target, png(bytes, WIDTH, HEIGHT));
  console.log(`wrote ${target}: ${drawn} stars`);
}

main();
