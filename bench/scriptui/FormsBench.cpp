// A script that makes a form with 100 controls (buttons, edits, check boxes
// and labels, each placed and captioned) and frees it, on the offscreen
// platform; beside it, the same form made and freed with Qt's widgets
// directly, the floor the script's façades stand on.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_scriptui

#include "ScriptHarness.h"

#include "script/ClassesLibrary.h"
#include "script/ui/FormsModules.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <benchmark/benchmark.h>

namespace {

const char *const kScript = R"(var F: TForm; B: TButton; E: TEdit; C: TCheckBox; L: TLabel; i: Integer;
begin
  F := TForm.Create(nil);
  F.Caption := 'Сто элементов';
  for i := 0 to 24 do
  begin
    B := TButton.Create(F);
    B.Parent := F;
    B.Caption := 'Кнопка';
    B.SetBounds(8, i * 30, 80, 25);
    E := TEdit.Create(F);
    E.Parent := F;
    E.Text := 'текст';
    E.SetBounds(96, i * 30, 100, 21);
    C := TCheckBox.Create(F);
    C.Parent := F;
    C.Caption := 'Флажок';
    C.SetBounds(204, i * 30, 90, 17);
    L := TLabel.Create(F);
    L.Parent := F;
    L.Caption := 'Надпись';
    L.SetBounds(300, i * 30, 80, 17);
  end;
  F.Free;
end.)";

void BM_ScriptForm100(benchmark::State &state)
{
    scripttest::Harness h;
    script::ui::RegisterFormsModules(h.library);
    // Only the four function sets added between these two assignments are added with OwnerTag 1.
    // It is back to 0 before compiling.
    h.script.OwnerTag = 1;
    h.script.Add({}, new script::fs_iclassesrtti::TFunctions(&h.script));
    h.script.Add({}, new script::ui::fs_idialogsrtti::TFunctions(&h.script));
    h.script.Add({}, new script::ui::fs_igraphicsrtti::TFunctions(&h.script));
    h.script.Add({}, new script::ui::fs_iformsrtti::TFunctions(&h.script));
    h.script.OwnerTag = 0;
    // An empty string from compile means success. Compiling happens once here, so only Execute is
    // timed in the loop.
    if (!h.compile(QString::fromUtf8(kScript)).isEmpty()) {
        state.SkipWithError("the script does not compile");
        return;
    }
    // Each iteration runs the whole script: it builds the form and frees it again.
    for (auto _ : state)
        h.script.Execute();
}
BENCHMARK(BM_ScriptForm100)->Unit(benchmark::kMillisecond);

void BM_QtForm100(benchmark::State &state)
{
    for (auto _ : state) {
        // Every control takes form as its Qt parent, so deleting form also deletes all 100
        // children. This matches the script's single F.Free.
        auto *form = new QDialog;
        form->setWindowTitle(QStringLiteral("Сто элементов"));
        for (int i = 0; i < 25; ++i) {
            auto *b = new QPushButton(QStringLiteral("Кнопка"), form);
            b->setGeometry(8, i * 30, 80, 25);
            auto *e = new QLineEdit(QStringLiteral("текст"), form);
            e->setGeometry(96, i * 30, 100, 21);
            auto *c = new QCheckBox(QStringLiteral("Флажок"), form);
            c->setGeometry(204, i * 30, 90, 17);
            auto *l = new QLabel(QStringLiteral("Надпись"), form);
            l->setGeometry(300, i * 30, 80, 17);
        }
        delete form;
    }
}
BENCHMARK(BM_QtForm100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // This must come before QApplication is constructed, because that is when the platform is
    // chosen. It overwrites any value already set in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // QApplication has already removed the arguments it recognises, so the benchmark library
    // parses only what remains.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
