#include "mapdata/ui/ShowNotices.h"

#include "mapdata/LayerFiles.h"
#include "mapdata/Notices.h"
#include "platform/Paths.h"
#include "platform/UserAnswers.h"

namespace mapdata::ui {

void showNotices(mapdata::Notices &notices)
{
    for (const Notice &n : notices.take()) {
        switch (n.kind) {
        case Notice::Error:
            platform::messageDlg(n.text, platform::MsgType::Error, platform::mbOK);
            break;
        case Notice::Warning:
            platform::messageDlg(n.text, platform::MsgType::Warning, platform::mbOK);
            break;
        case Notice::Information:
            platform::messageDlg(n.text, platform::MsgType::Information, platform::mbOK);
            break;
        case Notice::Plain:
            platform::showMessage(n.text);
            break;
        }
    }
}

bool mayReplaceLayerFiles(const QString &base)
{
    bool exists = false;
    for (const char *ext : mapdata::layerfiles::TripleExts)
        exists = exists || platform::fileExists(base + QLatin1String(ext));
    return !exists || platform::messageDlg(QStringLiteral("Файл(ы) ") + base +
                                               QStringLiteral(".shp(shx,dbf) уже присутствуют в папке !\n"
                                                              "Перезаписать существующие файлы ?"),
                                           platform::MsgType::Warning, platform::mbYesNo) == platform::mrYes;
}

} // namespace mapdata::ui
