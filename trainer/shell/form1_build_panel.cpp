// Form1: the build panel in FrameBuild.  Its controls (Build, the layer
// grids, the weight-file commands and the adjustment frame) go into
// FrameBuildInterno, shown once a network exists; their handlers belong in
// this file too.
#include <QGroupBox>
#include <QLabel>

#include "form1.h"

namespace lumora {

void Form1::BuildBuildPanel() {
    makeFileNamePair(LabelNetworkFilename, FrameBuild, "LabelNetworkFilename", &Form1::LabelNetworkFilename_Click);
}

}  // namespace lumora
