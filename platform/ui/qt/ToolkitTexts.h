#pragma once
// The toolkit's own texts in Japanese: the buttons of message boxes (はい(Y), いいえ(N)), the
// file dialog's labels, buttons, columns and boxes. They come from the toolkit's Japanese
// catalogue (qtbase_ja.qm), looked for beside the program first (where the Windows deployment
// puts it, also in its translations folder), then in the toolkit's own translations folder.

#include <QString>

// Installs the catalogue for the whole application and makes Japanese the default locale (dates
// and sizes in the file dialog). Call once the application object exists and before any window
// is made. Returns the catalogue's path, or an empty string when none was found; the toolkit
// then speaks English.
QString UseJapaneseToolkitTexts();
