// The hidden form that parents dialog controls: one a library, invisible,
// able to let its controls paint, and freed without taking them along (also
// when its library ends).

#include "xmlreports/ui/HiddenParentForm.h"

#include "script/ScriptLibrary.h"
#include "xmlreports/XmlReportLibrary.h"

#include <QImage>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

using namespace xmlreports::ui;

TEST(HiddenParentForm, HoldsControlsUnseenAndLetsThemGo)
{
    script::ScriptLibrary scripts;
    xmlreports::XmlReportLibrary lib(scripts);
    QPointer<QWidget> form = HiddenParentForm(lib);
    ASSERT_TRUE(form);
    EXPECT_EQ(HiddenParentForm(lib), form.data());
    EXPECT_TRUE(form->isWindow());

    auto edit = std::make_unique<QLineEdit>(QStringLiteral("Memo1"));
    edit->setParent(form);
    edit->resize(80, 20);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(edit->isVisible());
    // A control on the form paints into a picture although nothing shows it.
    QImage picture(edit->size(), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    edit->render(&picture);
    int painted = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            painted += qAlpha(picture.pixel(x, y)) != 0;
    EXPECT_GT(painted, 0);

    FreeHiddenParentForm(lib);
    EXPECT_FALSE(form);
    EXPECT_EQ(edit->parentWidget(), nullptr); // still the test's, on no form
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("Memo1"));

    QWidget *next = HiddenParentForm(lib);
    ASSERT_NE(next, nullptr);
    edit->setParent(next);
    edit.reset(); // a control freed by its owner leaves the form
    EXPECT_TRUE(next->findChildren<QWidget *>().isEmpty());
}

TEST(HiddenParentForm, EachLibraryHasItsOwnAndFreesItWhenItEnds)
{
    auto edit = std::make_unique<QLineEdit>(QStringLiteral("Memo1"));
    QPointer<QWidget> form;
    {
        script::ScriptLibrary scripts;
        xmlreports::XmlReportLibrary lib(scripts);
        form = HiddenParentForm(lib);
        edit->setParent(form);
        xmlreports::XmlReportLibrary other(scripts);
        EXPECT_NE(HiddenParentForm(other), form.data());
    }
    EXPECT_FALSE(form);
    EXPECT_EQ(edit->parentWidget(), nullptr); // still the test's, on no form
    EXPECT_EQ(edit->text(), QStringLiteral("Memo1"));
}
