// The fixed layout of the main window, in twips (1/1440 inch) as designed,
// and its conversion to pixels.  Plain tables, testable without a window.
#pragma once

#include <array>
#include <string_view>

namespace lumora {

// 96 dots per inch; Qt scales the whole window on high-dpi screens.
inline constexpr int kTwipsPerPixel = 15;

constexpr int twipsToPixels(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

// The same at the window's zoom factor, rounded to the nearest pixel.
constexpr int zoomedPixels(int twips, double zoom) {
    return static_cast<int>(static_cast<double>(twips) * zoom / kTwipsPerPixel + 0.5);
}

struct TwipRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

inline constexpr std::string_view kWindowCaption = "Lumora 2.0 Quillon";
// The client area holds the three work frames whole.
inline constexpr TwipRect kWindowPlace{1740, 2025, 11775, 8775};

// A named control and its place in its parent.
struct ControlPlace {
    std::string_view name;
    TwipRect place;
};

// The top band: Show and Explain frames, logo, Exit, the three check boxes
// and the two labels above the text box.
inline constexpr std::array<ControlPlace, 9> kTopBand{{
    {"FrameShow", {0, 0, 3495, 1335}},
    {"FrameExplain", {8280, 0, 3495, 1335}},
    {"ImageLogo", {5130, 0, 1500, 420}},
    {"CommandExit", {5640, 480, 495, 255}},
    {"Check1", {5400, 840, 255, 255}},
    {"Check3", {5760, 840, 255, 255}},
    {"Check2", {6120, 840, 255, 255}},
    {"LabelClose", {3840, 1200, 1695, 255}},
    {"LabelNotepad", {6240, 1200, 1695, 255}},
}};

// An entry label of the Show or Explain frame, by its index.
struct EntryLabel {
    int index = 0;
    std::string_view caption;
    TwipRect place;
};

inline constexpr int kEntryWidth = 735;
inline constexpr int kEntryHeight = 255;

inline constexpr int kShowLabelCount = 8;     // LabelSHOW(0) .. (7)
inline constexpr int kExplainLabelCount = 10; // LabelEXPLAIN(0) .. (9)

// LabelSHOW(2) exists without caption and stays hidden.
inline constexpr int kHiddenShowIndex = 2;

inline constexpr std::array<EntryLabel, 7> kShowEntries{{
    {5, "License", {120, 240, kEntryWidth, kEntryHeight}},
    {1, "Limitations", {960, 240, kEntryWidth, kEntryHeight}},
    {3, "Purpose", {1800, 240, kEntryWidth, kEntryHeight}},
    {4, "Acronyms", {2640, 240, kEntryWidth, kEntryHeight}},
    {0, "Pdf Tutor", {120, 600, kEntryWidth, kEntryHeight}},
    {6, "Pdf Gloss", {960, 600, kEntryWidth, kEntryHeight}},
    {7, "Pdf Primer", {1800, 600, 855, kEntryHeight}},
}};

inline constexpr std::array<EntryLabel, 10> kExplainEntries{{
    {0, "vpo files", {120, 240, kEntryWidth, kEntryHeight}},
    {9, "build", {960, 240, kEntryWidth, kEntryHeight}},
    {1, "hvs files", {1800, 240, kEntryWidth, kEntryHeight}},
    {2, "sgm files", {2640, 240, kEntryWidth, kEntryHeight}},
    {3, "eva files", {120, 600, kEntryWidth, kEntryHeight}},
    {7, "strips", {960, 600, kEntryWidth, kEntryHeight}},
    {5, "cutoff", {1800, 600, kEntryWidth, kEntryHeight}},
    {8, "evaluation", {2640, 600, kEntryWidth, kEntryHeight}},
    {6, "adjusting", {120, 960, kEntryWidth, kEntryHeight}},
    {4, "counters", {960, 960, kEntryWidth, kEntryHeight}},
}};

// A work frame with its caption and its inner borderless frame, which its
// panel shows once there is something to show.
struct WorkFrame {
    std::string_view name;
    std::string_view caption;
    std::string_view innerName;
    TwipRect place;
};

inline constexpr std::array<WorkFrame, 3> kWorkFrames{{
    {"FrameData", "Open to Build/Select Parameters to Build", "FrameDataInterno", {0, 1440, 3855, 7335}},
    {"FrameBuild", "Build NN and Open/Save Weights", "FrameBuildInterno", {3960, 1440, 3855, 7335}},
    {"FrameTest", "Open to Test/Evaluate", "FrameTestInterno", {7920, 1440, 3855, 7335}},
}};

// Inside each work frame: the inner frame below a band for the frame's
// commands and its file-name label pair.
inline constexpr TwipRect kInnerFramePlace{60, 1080, 3735, 6195};
inline constexpr TwipRect kFileNamePlace{120, 480, 3615, 255};
inline constexpr TwipRect kFileNotepadPlace{120, 750, 1695, 255};

// The text box over the work area, right below LabelClose and LabelNotepad,
// down to the bottom of the client area so that its scroll bar shows whole.
inline constexpr TwipRect kTextBoxPlace{0, 1450, 11775, kWindowPlace.height - 1450};

inline constexpr std::string_view kOpenWithNotepad = "Open with Notepad";
inline constexpr std::string_view kCloseTextBox = "Close text box";

// A control array element's name: "LabelSHOW(5)".
std::string indexedName(std::string_view array, int index);

}  // namespace lumora
