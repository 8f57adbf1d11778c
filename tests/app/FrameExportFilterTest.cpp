// The program's XML report library: its reports' scripts work in the
// program's script library, and the frame window's RTF filter is that
// library's one listed export while the frame lives.

#include "AppTestSupport.h"

#include "app/FStart.h"
#include "script/Script.h"
#include "xmlreports/ExportFilter.h"
#include "xmlreports/Report.h"
#include "xmlreports/Resources.h"
#include "xmlreports/RtfExport.h"
#include "xmlreports/XmlReportLibrary.h"

#include <gtest/gtest.h>

namespace {

class FrameExportFilterTest : public apptest::WindowTest {};

TEST_F(FrameExportFilterTest, TheProgramsReportsMakeTheirScriptsInTheProgramsScriptLibrary)
{
    xmlreports::XmlReportLibrary &library = services_.xmlReportLibrary();
    EXPECT_EQ(&library.Scripts(), &services_.scriptLibrary());
    xmlreports::TfrxReport report(library);
    EXPECT_EQ(&report.Script().Library(), &services_.scriptLibrary());
}

TEST_F(FrameExportFilterTest, TheFramesRtfExportIsListedWhileTheFrameLives)
{
    // The program loads the library's texts before it makes the frame.
    xmlreports::XmlReportLibrary &library = services_.xmlReportLibrary();
    xmlreports::LoadReportTexts(library);
    xmlreports::TfrxExportFilterCollection &registry = library.ExportFilters;
    ASSERT_EQ(registry.Count(), 0);
    {
        TStart start(services_);
        ASSERT_EQ(registry.Count(), 1);
        EXPECT_EQ(registry.GetItem(0)->Filter, start.frxRTFExport1.get());
        const xmlreports::TfrxRTFExport &rtf = *start.frxRTFExport1;
        EXPECT_TRUE(rtf.UseFileCache);
        EXPECT_TRUE(rtf.ShowProgress);
        EXPECT_TRUE(rtf.Wysiwyg);
        EXPECT_TRUE(rtf.ShowDialog);
        EXPECT_FALSE(rtf.Creator.isEmpty());
        EXPECT_EQ(rtf.DefaultExt, QStringLiteral(".rtf"));
    }
    EXPECT_EQ(registry.Count(), 0);
}

} // namespace
