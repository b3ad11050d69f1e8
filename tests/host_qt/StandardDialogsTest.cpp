// Message boxes from their flags, with Japanese button texts, and the file dialog's filters.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "host_qt/QtFileDialog.h"
#include "host_qt/QtMessageBox.h"

namespace {

// Checks how message flags and file dialog settings turn into Qt dialogs, without a user. Some
// tests build a box and inspect it directly; the others show it through QtMessageBox or
// QtFileDialog while a responder object is in scope, which is handed the dialog and gives the
// answer. A scripted responder also records what each box contained, so a test can compare it
// afterwards. The filter conversion is a function from string to string and is tested as such.
TEST(QtMessageBox, FlagsGiveButtonsIconAndDefault) {
  const struct {
    const char* name;
    unsigned flags;
    std::vector<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton def;
    QMessageBox::Icon icon;
  } cases[] = {
      {"plain_ok", host::MB_OK, {QMessageBox::Ok}, QMessageBox::Ok, QMessageBox::NoIcon},
      {"stop", host::MB_ICONSTOP, {QMessageBox::Ok}, QMessageBox::Ok, QMessageBox::Critical},
      {"exclamation",
       host::MB_ICONEXCLAMATION,
       {QMessageBox::Ok},
       QMessageBox::Ok,
       QMessageBox::Warning},
      {"ok_cancel_question",
       host::MB_OKCANCEL | host::MB_ICONQUESTION,
       {QMessageBox::Ok, QMessageBox::Cancel},
       QMessageBox::Ok,
       QMessageBox::Question},
      {"yes_no_default_no",
       host::MB_YESNO | host::MB_ICONQUESTION | host::MB_DEFBUTTON2,
       {QMessageBox::Yes, QMessageBox::No},
       QMessageBox::No,
       QMessageBox::Question},
      {"information",
       host::MB_ICONINFORMATION,
       {QMessageBox::Ok},
       QMessageBox::Ok,
       QMessageBox::Information},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The caller owns the box, hence the unique_ptr; it is inspected without being shown.
    std::unique_ptr<QMessageBox> box(host_qt::MakeMessageBox("本文", c.flags, "題", nullptr));
    EXPECT_EQ(box->text().toStdString(), "本文");
    EXPECT_EQ(box->windowTitle().toStdString(), "題");
    EXPECT_EQ(box->icon(), c.icon);
    // The count together with the lookups below means exactly these buttons and no extra one.
    EXPECT_EQ(box->buttons().size(), static_cast<qsizetype>(c.buttons.size()));
    for (auto b : c.buttons) EXPECT_NE(box->button(b), nullptr);
    // Compares pointers: the default must be the very button that the box holds for c.def. With
    // MB_DEFBUTTON2 on a Yes/No box that is No.
    EXPECT_EQ(box->defaultButton(), box->button(c.def));
  }
}

TEST(QtMessageBox, ButtonsSpeakJapanese) {
  // Two boxes are needed, since Yes and No come from one set of flags and Cancel from another.
  std::unique_ptr<QMessageBox> box(host_qt::MakeMessageBox("x", host::MB_YESNO, "", nullptr));
  std::unique_ptr<QMessageBox> cancel(host_qt::MakeMessageBox("x", host::MB_OKCANCEL, "", nullptr));
  // Qt's own Japanese texts from the installed translations.
  EXPECT_EQ(box->button(QMessageBox::Yes)->text().toStdString(), "はい(&Y)");
  EXPECT_EQ(box->button(QMessageBox::No)->text().toStdString(), "いいえ(&N)");
  EXPECT_EQ(cancel->button(QMessageBox::Cancel)->text().toStdString(), "キャンセル");
}

TEST(QtMessageBox, ResponderAnswersFromItsScript) {
  host_qt::ScriptedMessageBoxResponder responder;
  // Answers are used in the order they are given: IDNO for the first box, IDCANCEL for the second.
  responder.Answer(host::IDNO);
  responder.Answer(host::IDCANCEL);
  host_qt::QtMessageBox mb("アンテナ位相特性データ設定");
  EXPECT_EQ(mb.Show("終了してもよろしいですか？",
                    host::MB_YESNO | host::MB_ICONQUESTION | host::MB_DEFBUTTON2),
            host::IDNO);
  EXPECT_EQ(mb.Show("削除します。", host::MB_OKCANCEL | host::MB_ICONQUESTION), host::IDCANCEL);
  // The script is used up: the default button answers.
  EXPECT_EQ(mb.Show("もう一度", host::MB_YESNO | host::MB_DEFBUTTON2), host::IDNO);
  // The flags name an icon and no buttons, which gives a lone OK button, so the default answer is
  // IDOK.
  EXPECT_EQ(mb.Show("情報", host::MB_ICONSTOP), host::IDOK);
  // All four boxes are recorded, including the two that were answered by their default button.
  ASSERT_EQ(responder.Boxes().size(), 4u);
  EXPECT_EQ(responder.Boxes()[0].text, "終了してもよろしいですか？");
  EXPECT_EQ(responder.Boxes()[0].flags,
            host::MB_YESNO | host::MB_ICONQUESTION | host::MB_DEFBUTTON2);
  EXPECT_EQ(responder.Boxes()[0].buttons, (std::vector<std::string>{"はい(&Y)", "いいえ(&N)"}));
  EXPECT_EQ(responder.Boxes()[3].flags, host::MB_ICONSTOP);
  EXPECT_EQ(responder.Boxes()[0].defaultButton, "いいえ(&N)");
  EXPECT_EQ(responder.Boxes()[0].icon, QMessageBox::Question);
  EXPECT_EQ(responder.Boxes()[3].icon, QMessageBox::Critical);
}

// The details are the real box's detailed text, behind its own button; the text and the
// buttons the user answers with stay as the flags make them, and a box without details has none.
TEST(QtMessageBox, DetailsAreTheBoxsDetailedText) {
  const struct {
    const char* name;
    std::string details;
  } cases[] = {
      {"details of two lines", "line 12: numbers missing\nline 20: text for a number"},
      {"no details", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    std::string detailed;
    bool bDetailsButton = false;
    QMessageBox::StandardButtons standard;
    QString defaultText;
    // The box is at hand only inside this callback, so whatever is checked later is copied into
    // locals first.
    host_qt::ScopedMessageBoxResponder responder([&](QMessageBox& box) {
      text = box.text().toStdString();
      detailed = box.detailedText().toStdString();
      standard = box.standardButtons();
      defaultText = box.defaultButton() != nullptr ? box.defaultButton()->text() : QString();
      // The button that opens the details has the action role, while OK and Cancel have the accept
      // and reject roles; the role therefore tells whether it is there.
      for (QAbstractButton* b : box.buttons())
        bDetailsButton |= box.buttonRole(b) == QMessageBox::ActionRole;
      // Cancel is not the default here, so the IDCANCEL expected below shows that the answer comes
      // from the button clicked.
      box.button(QMessageBox::Cancel)->click();
      return host_qt::AnswerOf(box);
    });
    host_qt::QtMessageBox mb("アンテナ位相特性データ設定");
    EXPECT_EQ(mb.ShowDetails("位相特性ファイルを取り込みます。よろしいですか？", c.details,
                             host::MB_OKCANCEL | host::MB_ICONQUESTION),
              host::IDCANCEL);
    EXPECT_EQ(text, "位相特性ファイルを取り込みます。よろしいですか？");
    EXPECT_EQ(detailed, c.details);
    EXPECT_EQ(bDetailsButton, !c.details.empty());
    // The details button does not count among the standard buttons, so this holds with and without
    // details.
    EXPECT_EQ(standard, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(defaultText.toStdString(), "OK");
  }
  // The scripted responder reads the same area back.
  host_qt::ScriptedMessageBoxResponder scripted;
  host_qt::QtMessageBox mb("");
  // Nothing was scripted, so this box and the next are answered by their default button, OK.
  EXPECT_EQ(mb.ShowDetails("データ取り込みが終了しました！", "line 3: cut", host::MB_OK),
            host::IDOK);
  EXPECT_EQ(mb.Show("データ取り込みが終了しました！", host::MB_OK), host::IDOK);
  ASSERT_EQ(scripted.Boxes().size(), 2u);
  EXPECT_EQ(scripted.Boxes()[0].details, "line 3: cut");
  EXPECT_EQ(scripted.Boxes()[0].text, "データ取り込みが終了しました！");
  EXPECT_EQ(scripted.Boxes()[1].details, "");
}

TEST(QtFileDialog, FiltersAreConverted) {
  const struct {
    const char* name;
    // Pairs of description and patterns separated by "|", with "||" at the end; several patterns
    // in a pair are separated by ";".
    const char* mfc;
    // Filters are joined by ";;" and the patterns stand in brackets with spaces between.
    // "ini|*.ini;*.INI||" becomes "ini (*.ini *.INI)", but a description that already ends in its
    // own pattern, such as "(*.001)", is kept as it is.
    const char* qt;
  } cases[] = {
      {"empty", "", ""},
      // Before, a description that named its patterns showed them twice: "(*.001) (*.001)".
      {"two_pairs", "位相特性ﾌｧｲﾙ(*.001)|*.001|すべてのﾌｧｲﾙ(*.*)|*.*||",
       "位相特性ﾌｧｲﾙ(*.001);;すべてのﾌｧｲﾙ(*.*)"},
      {"description_names_other_patterns", "text(*.txt)|*.ini||", "text(*.txt) (*.ini)"},
      {"several_patterns", "ini|*.ini;*.INI||", "ini (*.ini *.INI)"},
      {"unpaired_last_piece_dropped", "a|*.a|b", "a (*.a)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(host_qt::ConvertFileFilter(c.mfc).toStdString(), c.qt);
  }
}

TEST(QtFileDialog, ResponderChoosesOrCancels) {
  host::FileDialogSettings s;
  s.title = "開く";
  s.filter = "位相特性ﾌｧｲﾙ(*.001)|*.001||";
  s.defaultExt = "001";
  s.flags = host::OFN_FILEMUSTEXIST | host::OFN_HIDEREADONLY;
  std::vector<std::string> titles;
  // The responder captures this by reference, so resetting it later turns the same responder from
  // choosing a file to cancelling.
  std::optional<std::string> answer = "/tmp/JSIM_ANT.001";
  const host_qt::ScopedFileDialogResponder responder(
      [&](QFileDialog& d) -> std::optional<std::string> {
        titles.push_back(d.windowTitle().toStdString());
        // Follows from OFN_FILEMUSTEXIST in the settings.
        EXPECT_EQ(d.fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(d.defaultSuffix().toStdString(), "001");
        // One pair gives one filter; the closing "||" must not add an empty one.
        EXPECT_EQ(d.nameFilters().size(), 1);
        return answer;
      });
  host_qt::QtFileDialog dialog;
  EXPECT_EQ(dialog.ChooseOpenFile(s), std::optional<std::string>("/tmp/JSIM_ANT.001"));
  answer.reset();
  EXPECT_EQ(host_qt::ChooseOpenFileQt(s, nullptr), std::nullopt);
  EXPECT_EQ(dialog.ChooseOpenFile(s), std::nullopt);
  // Three titles for three calls: the dialog was also set up for the two that were cancelled.
  EXPECT_EQ(titles, (std::vector<std::string>{"開く", "開く", "開く"}));
}

}  // namespace
