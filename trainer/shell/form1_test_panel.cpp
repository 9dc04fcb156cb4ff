// Form1: the test panel in FrameTest.  Its controls (test grid, evaluate
// commands, counters and cutoff bars) go into FrameTestInterno, shown once
// a test set is loaded; their handlers belong in this file too.
#include <QGroupBox>
#include <QLabel>

#include "form1.h"

namespace lumora {

void Form1::BuildTestPanel() {
    makeFileNamePair(LabelTestFilename, FrameTest, "LabelTestFilename", &Form1::LabelTestFilename_Click);
}

}  // namespace lumora
