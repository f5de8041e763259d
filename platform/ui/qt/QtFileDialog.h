#pragma once
// The toolkit's file-open dialog behind the FileDialog interface.

#include "platform/ui/FileDialog.h"

class QtFileDialog : public FileDialog {
public:
    std::optional<std::string> OpenFile(const std::string& title, const std::vector<FileFilterEntry>& filter,
                                        const std::string& initialPath) override;
};
