// Form1: a file named on the command line, as the desktop passes a file
// that was double-clicked.  It opens as the matching command opens the file
// its dialog returns.
#include <algorithm>
#include <cctype>
#include <string>

#include "common/path_text.h"
#include "shell/form1.h"

namespace lumora {
namespace {

std::string lowerExtension(const std::filesystem::path& file) {
    std::string extension = pathText(file.extension());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

}  // namespace

void Form1::openStartFile(const std::filesystem::path& file) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    const std::filesystem::path path = error ? file : absolute;
    const std::string extension = lowerExtension(path);
    if (extension == ".vpo") {
        render(workbench_.beginOpenTraining());
        renderBusy(true, [&]() -> const PanelView& { return workbench_.openTraining(path); });
        focusAfterTrainingLoad();
    } else if (extension == ".hvs" || extension == ".sgm") {
        const NetworkKind kind = extension == ".hvs" ? NetworkKind::PNN : NetworkKind::SNN;
        renderBusy(true, [&]() -> const PanelView& { return workbench_.openNetwork(path, kind); });
        focusAfterNetworkLoad();
    } else {
        platform_.showMessage(QStringLiteral("Lumora2 opens vpo, hvs and sgm files; %1 is none of them.")
                                  .arg(qtPath(path)),
                              MessageIcon::Warning);
    }
}

}  // namespace lumora
