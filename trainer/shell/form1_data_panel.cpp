// Form1: the data panel in FrameData.  Its controls (open command, grid,
// selection and strip bars) go into FrameDataInterno, which the panel shows
// once a training set is loaded; their click and change handlers belong in
// this file too.
#include <QGroupBox>
#include <QLabel>

#include "form1.h"

namespace lumora {

void Form1::BuildDataPanel() {
    makeFileNamePair(LabelInputFilename, FrameData, "LabelInputFilename", &Form1::LabelInputFilename_Click);
}

}  // namespace lumora
