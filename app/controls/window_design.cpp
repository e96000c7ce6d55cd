#include "app/controls/window_design.h"

#include <array>

namespace app {

namespace {

constexpr WindowDesign kWindow{
    .caption = "ORBITRAK-v5.01",
    .clientWidthTwips = 8760,
    .clientHeightTwips = 7785,
    .back = kLightOrange,
    .fore = kRed,
};

constexpr const char* kDialogFont = "MS Sans Serif";

// Back to front. Frames and pictures first, then every box, button, list and
// scroll bar, then the enlarged map and its close button, which stand above
// everything while the map is open.
// clang-format off
constexpr DesignRow kTable[] = {
    // Background.
    {.name = "Line12", .kind = Kind::Line, .left = 0, .top = 0, .width = 6720, .height = 0,
     .role = "line under the background picture"},
    {.name = "Image1", .kind = Kind::Image, .left = 0, .top = 0, .width = 8775, .height = 7785,
     .role = "star-field background"},

    // Panel frames.
    {.name = "Shape5", .kind = Kind::Shape, .left = 120, .top = 120, .width = 2175, .height = 2415,
     .back = kMaroon, .borderColour = kRed, .borderWidthPx = 2, .role = "frame: place of observation"},
    {.name = "Shape6", .kind = Kind::Shape, .left = 2400, .top = 120, .width = 2175, .height = 2415,
     .back = kMaroon, .borderColour = kRed, .borderWidthPx = 2, .role = "frame: object coordinates"},
    {.name = "Shape7", .kind = Kind::Shape, .left = 4800, .top = 120, .width = 3855, .height = 1695,
     .back = kMaroon, .borderColour = kRed, .borderWidthPx = 2, .role = "frame: catalogue editor"},
    {.name = "Shape8", .kind = Kind::Shape, .left = 4800, .top = 1920, .width = 3855, .height = 4095,
     .back = kMaroon, .borderColour = kRed, .borderWidthPx = 2, .role = "frame: mount parameters"},
    {.name = "Shape9", .kind = Kind::Shape, .left = 120, .top = 2640, .width = 4455, .height = 2175,
     .back = kMaroon, .borderColour = kRed, .borderWidthPx = 2, .role = "frame: local parameters"},
    {.name = "Shape10", .kind = Kind::Shape, .left = 120, .top = 4920, .width = 4455, .height = 1095,
     .back = kMaroon, .borderColour = kRed, .borderWidthPx = 2, .role = "frame: PC parameters"},
    {.name = "Shape11", .kind = Kind::Shape, .left = 120, .top = 6120, .width = 8535, .height = 1575,
     .back = kMaroon, .borderColour = kRed, .borderWidthPx = 2, .role = "frame: drive status"},

    // Progress bars, red under green.
    {.name = "Shape13", .kind = Kind::Shape, .left = 240, .top = 6840, .width = 1815, .height = 135,
     .back = kRed, .borderColour = kRed, .role = "Ra/Az progress bar background"},
    {.name = "Shape14", .kind = Kind::Shape, .left = 240, .top = 6840, .width = 1815, .height = 135,
     .back = kGreen, .borderColour = kGreen, .role = "Ra/Az progress bar"},
    {.name = "Shape15", .kind = Kind::Shape, .left = 4800, .top = 6840, .width = 1815, .height = 135,
     .back = kRed, .borderColour = kRed, .role = "Dec/Alt progress bar background"},
    {.name = "Shape12", .kind = Kind::Shape, .left = 4800, .top = 6840, .width = 1815, .height = 135,
     .back = kGreen, .borderColour = kGreen, .role = "Dec/Alt progress bar"},

    // The small map, under the boxes and scroll bars beside it.
    {.name = "Picture2", .kind = Kind::PictureBox, .left = 960, .top = 1560, .width = 495, .height = 495,
     .role = "small map; opens the map"},

    // Place of observation.
    {.name = "Text24", .kind = Kind::CaptionBox, .left = 240, .top = 240, .width = 1935, .height = 285,
     .text = "Miejsce obserwacji", .role = "panel title"},
    {.name = "Text25", .kind = Kind::CaptionBox, .left = 240, .top = 480, .width = 1935, .height = 285,
     .text = "stopnie, minuty, sekundy", .role = "units"},
    {.name = "Text22", .kind = Kind::CaptionBox, .left = 240, .top = 720, .width = 855, .height = 285,
     .text = "Długość", .role = "longitude column title"},
    {.name = "Text23", .kind = Kind::CaptionBox, .left = 1320, .top = 720, .width = 855, .height = 285,
     .text = "Szerokość", .role = "latitude column title"},
    {.name = "L1", .kind = Kind::ValueBox, .left = 240, .top = 1080, .width = 375, .height = 285,
     .text = "0", .role = "longitude degrees"},
    {.name = "VScroll1", .kind = Kind::ScrollBar, .left = 720, .top = 1080, .width = 255, .height = 375,
     .topValue = 359, .bottomValue = 0, .initial = 0, .role = "sets longitude degrees"},
    {.name = "L2", .kind = Kind::ValueBox, .left = 240, .top = 1560, .width = 375, .height = 285,
     .text = "0", .role = "longitude minutes"},
    {.name = "VScroll2", .kind = Kind::ScrollBar, .left = 720, .top = 1560, .width = 255, .height = 375,
     .topValue = 59, .bottomValue = 0, .initial = 0, .role = "sets longitude minutes"},
    {.name = "L3", .kind = Kind::ValueBox, .left = 240, .top = 2040, .width = 375, .height = 285,
     .text = "0", .role = "longitude seconds"},
    {.name = "VScroll3", .kind = Kind::ScrollBar, .left = 720, .top = 2040, .width = 255, .height = 375,
     .topValue = 59, .bottomValue = 0, .initial = 0, .role = "sets longitude seconds"},
    {.name = "W1", .kind = Kind::ValueBox, .left = 1440, .top = 1080, .width = 375, .height = 285,
     .text = "0", .role = "latitude degrees"},
    {.name = "VScroll4", .kind = Kind::ScrollBar, .left = 1920, .top = 1080, .width = 255, .height = 375,
     .topValue = 89, .bottomValue = -89, .initial = -89, .role = "sets latitude degrees"},
    {.name = "W2", .kind = Kind::ValueBox, .left = 1440, .top = 1560, .width = 375, .height = 285,
     .text = "0", .role = "latitude minutes"},
    {.name = "VScroll5", .kind = Kind::ScrollBar, .left = 1920, .top = 1560, .width = 255, .height = 375,
     .topValue = 59, .bottomValue = -59, .initial = -59, .role = "sets latitude minutes"},
    {.name = "W3", .kind = Kind::ValueBox, .left = 1440, .top = 2040, .width = 375, .height = 285,
     .text = "0", .role = "latitude seconds"},
    {.name = "VScroll6", .kind = Kind::ScrollBar, .left = 1920, .top = 2040, .width = 255, .height = 375,
     .topValue = 59, .bottomValue = -59, .initial = -59, .role = "sets latitude seconds"},

    // Object coordinates.
    {.name = "Text20", .kind = Kind::CaptionBox, .left = 2520, .top = 240, .width = 1935, .height = 255,
     .text = "Współrzędne ciała nieb.", .role = "panel title"},
    {.name = "Text26", .kind = Kind::CaptionBox, .left = 2520, .top = 480, .width = 1935, .height = 285,
     .text = "g,m,s              s,m,sek", .role = "units"},
    {.name = "Text27", .kind = Kind::CaptionBox, .left = 2520, .top = 720, .width = 855, .height = 285,
     .text = "Ra", .role = "column title"},
    {.name = "Text28", .kind = Kind::CaptionBox, .left = 3600, .top = 720, .width = 855, .height = 285,
     .text = "Dec", .role = "column title"},
    {.name = "RA1", .kind = Kind::ValueBox, .left = 2520, .top = 1080, .width = 375, .height = 285,
     .text = "0", .role = "right ascension hours"},
    {.name = "VScroll7", .kind = Kind::ScrollBar, .left = 3000, .top = 1080, .width = 255, .height = 375,
     .topValue = 23, .bottomValue = 0, .initial = 0, .role = "sets right ascension hours"},
    {.name = "RA2", .kind = Kind::ValueBox, .left = 2520, .top = 1560, .width = 375, .height = 285,
     .text = "0", .role = "right ascension minutes"},
    {.name = "VScroll8", .kind = Kind::ScrollBar, .left = 3000, .top = 1560, .width = 255, .height = 375,
     .topValue = 59, .bottomValue = 0, .initial = 0, .role = "sets right ascension minutes"},
    {.name = "RA3", .kind = Kind::ValueBox, .left = 2520, .top = 2040, .width = 375, .height = 285,
     .text = "0", .role = "right ascension seconds"},
    {.name = "VScroll9", .kind = Kind::ScrollBar, .left = 3000, .top = 2040, .width = 255, .height = 375,
     .topValue = 59, .bottomValue = 0, .initial = 0, .role = "sets right ascension seconds"},
    {.name = "De1", .kind = Kind::ValueBox, .left = 3720, .top = 1080, .width = 375, .height = 285,
     .text = "0", .role = "declination degrees"},
    {.name = "VScroll10", .kind = Kind::ScrollBar, .left = 4200, .top = 1080, .width = 255, .height = 375,
     .topValue = 89, .bottomValue = -89, .initial = -89, .role = "sets declination degrees"},
    {.name = "De2", .kind = Kind::ValueBox, .left = 3720, .top = 1560, .width = 375, .height = 285,
     .text = "0", .role = "declination minutes"},
    {.name = "VScroll11", .kind = Kind::ScrollBar, .left = 4200, .top = 1560, .width = 255, .height = 375,
     .topValue = 59, .bottomValue = -59, .initial = -59, .role = "sets declination minutes"},
    {.name = "De3", .kind = Kind::ValueBox, .left = 3720, .top = 2040, .width = 375, .height = 285,
     .text = "0", .role = "declination seconds"},
    {.name = "VScroll12", .kind = Kind::ScrollBar, .left = 4200, .top = 2040, .width = 255, .height = 375,
     .topValue = 59, .bottomValue = -59, .initial = -59, .role = "sets declination seconds"},

    // Catalogue editor.
    {.name = "Text29", .kind = Kind::CaptionBox, .left = 5040, .top = 240, .width = 3015, .height = 285,
     .text = "Edytor Bazy Danych o Obiektach", .role = "panel title"},
    {.name = "Command1", .kind = Kind::CommandButton, .left = 7320, .top = 600, .width = 735, .height = 255,
     .text = "Wpisz", .back = kGreen, .role = "add the object to the catalogue"},
    {.name = "Combo1", .kind = Kind::ComboBox, .left = 5040, .top = 720, .width = 2055, .height = 315,
     .text = "Obiekt", .back = kDarkRed, .fore = kWhite, .role = "catalogue objects"},
    {.name = "Command2", .kind = Kind::CommandButton, .left = 7320, .top = 960, .width = 735, .height = 255,
     .text = "Usuń", .back = kPurple, .role = "delete the selected object"},
    {.name = "Command3", .kind = Kind::CommandButton, .left = 5040, .top = 1320, .width = 3015, .height = 375,
     .text = "Wprowadź do sterowania", .back = kTeal, .fontFamily = kDialogFont, .fontPoints = 9.75,
     .role = "enter the selected object into control"},

    // Local parameters.
    {.name = "Text39", .kind = Kind::CaptionBox, .left = 240, .top = 2760, .width = 4215, .height = 285,
     .text = "Parametry Lokalne", .role = "panel title"},
    {.name = "Text40", .kind = Kind::CaptionBox, .left = 240, .top = 3120, .width = 615, .height = 285,
     .text = "M.C.G", .role = "local sidereal time column title"},
    {.name = "Text42", .kind = Kind::CaptionBox, .left = 1080, .top = 3120, .width = 615, .height = 285,
     .text = "M.K.G", .role = "local hour angle column title"},
    {.name = "Text41", .kind = Kind::CaptionBox, .left = 1920, .top = 3120, .width = 2535, .height = 285,
     .text = "Parametry lokalne ciała niebieskiego", .fore = kYellow,
     .role = "title of the altitude and azimuth group"},
    {.name = "Text1", .kind = Kind::ValueBox, .left = 360, .top = 3480, .width = 375, .height = 285,
     .text = "0", .role = "sidereal time, hours"},
    {.name = "Text2", .kind = Kind::ValueBox, .left = 360, .top = 3720, .width = 375, .height = 285,
     .text = "0", .role = "sidereal time, minutes"},
    {.name = "Text3", .kind = Kind::ValueBox, .left = 360, .top = 3960, .width = 375, .height = 285,
     .text = "0", .role = "sidereal time, seconds"},
    {.name = "Text43", .kind = Kind::CaptionBox, .left = 720, .top = 3480, .width = 495, .height = 285,
     .text = "Godz.", .back = kMaroon, .role = "unit, hours"},
    {.name = "Text44", .kind = Kind::CaptionBox, .left = 720, .top = 3840, .width = 495, .height = 285,
     .text = "Min.", .back = kMaroon, .role = "unit, minutes"},
    {.name = "Text45", .kind = Kind::CaptionBox, .left = 720, .top = 4080, .width = 495, .height = 285,
     .text = "Sek.", .back = kMaroon, .role = "unit, seconds"},
    {.name = "Text6", .kind = Kind::ValueBox, .left = 1200, .top = 3480, .width = 375, .height = 285,
     .text = "0", .role = "hour angle, hours"},
    {.name = "Text7", .kind = Kind::ValueBox, .left = 1200, .top = 3720, .width = 375, .height = 285,
     .text = "0", .role = "hour angle, minutes"},
    {.name = "Text8", .kind = Kind::ValueBox, .left = 1200, .top = 3960, .width = 375, .height = 285,
     .text = "0", .role = "hour angle, seconds"},
    {.name = "Text46", .kind = Kind::CaptionBox, .left = 2160, .top = 3480, .width = 855, .height = 285,
     .text = "Wysokość", .fore = kYellow, .role = "altitude column title"},
    {.name = "AZ1", .kind = Kind::ValueBox, .left = 2280, .top = 3840, .width = 375, .height = 285,
     .text = "0", .fore = kYellow, .role = "altitude, whole degrees"},
    {.name = "AZ2", .kind = Kind::ValueBox, .left = 2280, .top = 4080, .width = 375, .height = 285,
     .text = "0", .fore = kYellow, .role = "altitude, minutes"},
    {.name = "AZ3", .kind = Kind::ValueBox, .left = 2280, .top = 4320, .width = 375, .height = 285,
     .text = "0", .fore = kYellow, .role = "altitude, seconds"},
    {.name = "Text47", .kind = Kind::CaptionBox, .left = 3480, .top = 3480, .width = 855, .height = 285,
     .text = "Azymut", .fore = kYellow, .role = "azimuth column title"},
    {.name = "WY1", .kind = Kind::ValueBox, .left = 3840, .top = 3840, .width = 375, .height = 285,
     .text = "0", .fore = kYellow, .role = "azimuth, degrees"},
    {.name = "WY2", .kind = Kind::ValueBox, .left = 3840, .top = 4080, .width = 375, .height = 285,
     .text = "0", .fore = kYellow, .role = "azimuth, minutes"},
    {.name = "WY3", .kind = Kind::ValueBox, .left = 3840, .top = 4320, .width = 375, .height = 285,
     .text = "0", .fore = kYellow, .role = "azimuth, seconds"},
    {.name = "Text48", .kind = Kind::CaptionBox, .left = 2880, .top = 3960, .width = 855, .height = 285,
     .text = "Stopnie", .back = kMaroon, .role = "unit, degrees"},
    {.name = "Text49", .kind = Kind::CaptionBox, .left = 2880, .top = 4200, .width = 855, .height = 285,
     .text = "Minuty", .back = kMaroon, .role = "unit, minutes"},
    {.name = "Text50", .kind = Kind::CaptionBox, .left = 2880, .top = 4440, .width = 855, .height = 285,
     .text = "Sekundy", .back = kMaroon, .role = "unit, seconds"},
    {.name = "Text51", .kind = Kind::CaptionBox, .left = 360, .top = 4440, .width = 855, .height = 285,
     .text = "Czas Letni", .role = "label of the summer-time box"},
    {.name = "Check1", .kind = Kind::CheckBox, .left = 1320, .top = 4440, .width = 255, .height = 195,
     .text = "Czas letni", .back = kDarkRed, .fore = kDarkRed, .role = "daylight-saving time"},

    // Mount parameters.
    {.name = "Text30", .kind = Kind::CaptionBox, .left = 4920, .top = 2040, .width = 3615, .height = 285,
     .text = "Parametry Montażu ", .role = "panel title"},
    {.name = "Text32", .kind = Kind::CaptionBox, .left = 4920, .top = 2520, .width = 975, .height = 285,
     .text = "Oś Ra /Az", .role = "left column title"},
    {.name = "Text33", .kind = Kind::CaptionBox, .left = 7560, .top = 2520, .width = 975, .height = 285,
     .text = "Oś Dec/Alt", .role = "right column title"},
    {.name = "Text31", .kind = Kind::CaptionBox, .left = 5880, .top = 2880, .width = 1695, .height = 285,
     .text = "Przekł. Mech.", .role = "row: mechanical ratio"},
    {.name = "VScroll13", .kind = Kind::ScrollBar, .left = 4920, .top = 2880, .width = 255, .height = 375,
     .topValue = 32767, .bottomValue = 1, .initial = 32767, .role = "mechanical ratio, Ra/Az axis"},
    {.name = "Text4", .kind = Kind::ValueBox, .left = 5280, .top = 2880, .width = 495, .height = 285,
     .text = "1", .role = "mechanical ratio, Ra/Az axis"},
    {.name = "Text14", .kind = Kind::ValueBox, .left = 7680, .top = 2880, .width = 495, .height = 285,
     .text = "1", .role = "mechanical ratio, Dec/Alt axis"},
    {.name = "VScroll16", .kind = Kind::ScrollBar, .left = 8280, .top = 2880, .width = 255, .height = 375,
     .topValue = 32767, .bottomValue = 1, .initial = 32767, .role = "mechanical ratio, Dec/Alt axis"},
    {.name = "Text34", .kind = Kind::CaptionBox, .left = 5880, .top = 3360, .width = 1695, .height = 285,
     .text = "Przekł. Elek.", .role = "row: electronic ratio"},
    {.name = "VScroll14", .kind = Kind::ScrollBar, .left = 4920, .top = 3360, .width = 255, .height = 375,
     .topValue = 32767, .bottomValue = 1, .initial = 32767, .role = "electronic ratio, Ra/Az axis"},
    {.name = "Text5", .kind = Kind::ValueBox, .left = 5280, .top = 3360, .width = 495, .height = 285,
     .text = "1", .role = "electronic ratio, Ra/Az axis"},
    {.name = "Text15", .kind = Kind::ValueBox, .left = 7680, .top = 3360, .width = 495, .height = 285,
     .text = "1", .role = "electronic ratio, Dec/Alt axis"},
    {.name = "VScroll17", .kind = Kind::ScrollBar, .left = 8280, .top = 3360, .width = 255, .height = 375,
     .topValue = 32767, .bottomValue = 1, .initial = 32767, .role = "electronic ratio, Dec/Alt axis"},
    {.name = "Text35", .kind = Kind::CaptionBox, .left = 5760, .top = 3840, .width = 1935, .height = 285,
     .text = "Przekł. łączna", .role = "row: total ratio"},
    {.name = "Text11", .kind = Kind::ValueBox, .left = 4920, .top = 3840, .width = 735, .height = 285,
     .text = "1", .role = "total ratio, Ra/Az axis"},
    {.name = "Text16", .kind = Kind::ValueBox, .left = 7800, .top = 3840, .width = 735, .height = 285,
     .text = "1", .role = "total ratio, Dec/Alt axis"},
    {.name = "Text36", .kind = Kind::CaptionBox, .left = 5760, .top = 4200, .width = 1935, .height = 285,
     .text = "Krok sterowania", .role = "row: angle of one step"},
    {.name = "Text12", .kind = Kind::ValueBox, .left = 4920, .top = 4200, .width = 615, .height = 285,
     .text = "0", .role = "arc seconds per step, Ra/Az axis"},
    {.name = "Text17", .kind = Kind::ValueBox, .left = 7920, .top = 4200, .width = 615, .height = 285,
     .text = "0", .role = "arc seconds per step, Dec/Alt axis"},
    {.name = "Text37", .kind = Kind::CaptionBox, .left = 4920, .top = 4920, .width = 3615, .height = 255,
     .text = "Rodzaj Napędu", .role = "title of the mount type"},
    {.name = "Option1", .kind = Kind::OptionButton, .left = 4920, .top = 5280, .width = 1095, .height = 255,
     .text = "  Alt/Az", .back = kDarkRed, .fore = kWhite, .role = "alt-azimuth mount"},
    {.name = "Option2", .kind = Kind::OptionButton, .left = 7440, .top = 5280, .width = 1095, .height = 255,
     .text = "  Ra/Dec", .back = kDarkRed, .fore = kWhite, .role = "equatorial mount"},
    {.name = "Text38", .kind = Kind::CaptionBox, .left = 7440, .top = 5640, .width = 735, .height = 285,
     .text = "Inwersja", .role = "label of the reversal box"},
    {.name = "Check2", .kind = Kind::CheckBox, .left = 8280, .top = 5640, .width = 255, .height = 255,
     .text = "Odwrotna", .back = kDarkRed, .role = "reverses the declination axis"},

    // PC parameters.
    {.name = "Text52", .kind = Kind::CaptionBox, .left = 240, .top = 5040, .width = 4215, .height = 285,
     .text = "Parametry PC", .role = "panel title"},
    {.name = "Text53", .kind = Kind::CaptionBox, .left = 240, .top = 5520, .width = 495, .height = 285,
     .text = "Port", .role = "label"},
    {.name = "Text13", .kind = Kind::TextBox, .left = 720, .top = 5520, .width = 495, .height = 285,
     .text = "Port", .align = Align::Left, .role = "parallel port"},
    {.name = "VScroll15", .kind = Kind::ScrollBar, .left = 1200, .top = 5520, .width = 255, .height = 375,
     .topValue = 0, .bottomValue = 1, .initial = 0, .role = "port choice"},
    {.name = "Text54", .kind = Kind::CaptionBox, .left = 1560, .top = 5520, .width = 495, .height = 285,
     .text = "Delta", .role = "label"},
    {.name = "Text19", .kind = Kind::TextBox, .left = 2040, .top = 5520, .width = 495, .height = 285,
     .text = "Delta", .align = Align::Left, .role = "step delay"},
    {.name = "VScroll18", .kind = Kind::ScrollBar, .left = 2520, .top = 5520, .width = 255, .height = 375,
     .topValue = 5000, .bottomValue = 1, .initial = 5000, .pageStep = 5, .role = "sets the step delay"},
    {.name = "Text18", .kind = Kind::TextBox, .left = 3240, .top = 5520, .width = 975, .height = 285,
     .text = "Text18", .align = Align::Left, .role = "sidereal gain, seconds per day"},
    {.name = "VScroll19", .kind = Kind::ScrollBar, .left = 4200, .top = 5520, .width = 255, .height = 375,
     .enabled = false, .topValue = 0, .bottomValue = 10000, .initial = 0, .role = "sidereal trim"},

    // The below-horizon notice.
    {.name = "Text21", .kind = Kind::TextBox, .left = 2640, .top = 6000, .width = 3495, .height = 285,
     .text = "Obiekt jest teraz pod horyzontem, wybierz inny", .back = kYellow, .align = Align::Centre,
     .role = "below-horizon notice"},

    // Drive status.
    {.name = "Text55", .kind = Kind::CaptionBox, .left = 240, .top = 6360, .width = 8295, .height = 285,
     .text = "Stan i sterowanie napędami", .role = "panel title"},
    {.name = "Text58", .kind = Kind::CaptionBox, .left = 2160, .top = 6720, .width = 855, .height = 285,
     .text = "Błąd", .role = "title over the Ra/Az step counter"},
    {.name = "Text59", .kind = Kind::CaptionBox, .left = 6720, .top = 6720, .width = 855, .height = 285,
     .text = "Błąd", .role = "title over the Dec/Alt step counter"},
    {.name = "Text56", .kind = Kind::CaptionBox, .left = 240, .top = 7080, .width = 1095, .height = 285,
     .text = "Oś Az lub Ra", .role = "left half title"},
    {.name = "Azym", .kind = Kind::TextBox, .left = 1440, .top = 7080, .width = 615, .height = 285,
     .text = "Control", .align = Align::Centre, .role = "Ra/Az axis state"},
    {.name = "Text9", .kind = Kind::ValueBox, .left = 2160, .top = 7080, .width = 855, .height = 285,
     .text = "0", .role = "step counter, Ra/Az axis"},
    {.name = "Command6", .kind = Kind::CommandButton, .left = 3120, .top = 6960, .width = 375, .height = 375,
     .text = "+", .fontFamily = kDialogFont, .fontPoints = 13.5, .role = "nudge Ra/Az axis by +1 step"},
    {.name = "Command7", .kind = Kind::CommandButton, .left = 3600, .top = 6960, .width = 375, .height = 375,
     .text = "-", .fontFamily = kDialogFont, .fontPoints = 13.5, .role = "nudge Ra/Az axis by -1 step"},
    {.name = "Text57", .kind = Kind::CaptionBox, .left = 4800, .top = 7080, .width = 1095, .height = 285,
     .text = "Oś Alt lub Dec", .role = "right half title"},
    {.name = "Wysok", .kind = Kind::TextBox, .left = 6000, .top = 7080, .width = 615, .height = 285,
     .text = "Control", .align = Align::Centre, .role = "Dec/Alt axis state"},
    {.name = "Text10", .kind = Kind::ValueBox, .left = 6720, .top = 7080, .width = 855, .height = 285,
     .text = " ", .role = "step counter, Dec/Alt axis"},
    {.name = "Command4", .kind = Kind::CommandButton, .left = 7680, .top = 6960, .width = 375, .height = 360,
     .text = "+", .fontFamily = kDialogFont, .fontPoints = 13.5, .role = "nudge Dec/Alt axis by +1 step"},
    {.name = "Command5", .kind = Kind::CommandButton, .left = 8160, .top = 6960, .width = 375, .height = 375,
     .text = "-", .fontFamily = kDialogFont, .fontPoints = 13.5, .role = "nudge Dec/Alt axis by -1 step"},

    // The enlarged map and its close button, in front of everything.
    {.name = "Picture1", .kind = Kind::PictureBox, .left = 960, .top = 960, .width = 495, .height = 495,
     .visible = false, .role = "map; press to pick the place"},
    {.name = "Command8", .kind = Kind::CommandButton, .left = 7560, .top = 1320, .width = 735, .height = 375,
     .text = "Zamknij", .role = "closes the map"},

    {.name = "Timer1", .kind = Kind::Timer, .intervalMs = 100, .role = "control tick"},
};
// clang-format on

}  // namespace

const WindowDesign& MainWindowDesign() { return kWindow; }

std::span<const DesignRow> DesignTable() { return kTable; }

Rgb BackColour(const DesignRow& row) {
  if (row.back) return *row.back;
  switch (row.kind) {
    case Kind::CaptionBox:
    case Kind::ValueBox:
      return kDarkRed;
    case Kind::TextBox:
      return kWhite;
    default:
      return kWindow.back;
  }
}

Rgb ForeColour(const DesignRow& row) {
  if (row.fore) return *row.fore;
  switch (row.kind) {
    case Kind::CaptionBox:
    case Kind::ValueBox:
      return kWhite;
    default:
      return Rgb{0, 0, 0};
  }
}

Align AlignmentOf(const DesignRow& row) {
  if (row.align != Align::Default) return row.align;
  switch (row.kind) {
    case Kind::CaptionBox:
      return Align::Centre;
    case Kind::ValueBox:
      return Align::Right;
    default:
      return Align::Left;
  }
}

Border BorderOf(const DesignRow& row) {
  if (row.border != Border::Default) return row.border;
  return row.kind == Kind::CaptionBox ? Border::None : Border::Single;
}

}  // namespace app
