#pragma once
// The generated templates the loading benchmarks read: text objects 20 to
// a data band and 50 bands to a page, each naming the data set "Rows" and
// its field, with a font, a frame and a right alignment of its own, and a
// text with an expression and escaped characters.

#include <QByteArray>

namespace xmlbench {

constexpr int kMemosPerBand = 20;
constexpr int kBandsPerPage = 50;

inline QByteArray templateOf(int memos)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                     "<TfrxReport Name=\"\" Version=\"3.20\" ScriptLanguage=\"PascalScript\" "
                     "ScriptText.Text=\"begin&#13;&#10;end.\">\r\n";
    int made = 0;
    for (int page = 0; made < memos; ++page) {
        out += "  <TfrxReportPage Name=\"Page" + QByteArray::number(page + 1) +
               "\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\">\r\n";
        for (int band = 0; band < kBandsPerPage && made < memos; ++band) {
            const int b = page * kBandsPerPage + band + 1;
            out += "    <TfrxMasterData Name=\"MasterData" + QByteArray::number(b) +
                   "\" Left=\"0\" Top=\"" + QByteArray::number(20 + band * 20) +
                   "\" Width=\"718.1107\" Height=\"18.89765\" DataSetName=\"Rows\" RowCount=\"0\">\r\n";
            for (int i = 0; i < kMemosPerBand && made < memos; ++i, ++made)
                out += "      <TfrxMemoView Name=\"Memo" + QByteArray::number(made + 1) + "\" Left=\"" +
                       QByteArray::number(i * 35.5) +
                       "\" Top=\"0\" Width=\"35.5\" Height=\"18.89765\" DataSetName=\"Rows\" DataField=\"Title\" "
                       "Font.Charset=\"1\" Font.Color=\"0\" Font.Height=\"-13\" Font.Name=\"Arial\" "
                       "Font.Style=\"0\" Frame.Typ=\"15\" HAlign=\"haRight\" ParentFont=\"False\" "
                       "Text=\"[Rows.&#34;Title&#34;] &#60;" +
                       QByteArray::number(made) + "&#62;\"/>\r\n";
            out += "    </TfrxMasterData>\r\n";
        }
        out += "  </TfrxReportPage>\r\n";
    }
    out += "</TfrxReport>\r\n";
    return out;
}

} // namespace xmlbench
