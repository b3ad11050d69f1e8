// The host's message boxes as real Qt message boxes behind host::IMessageBox: the button set,
// icon and default button of the flags, Japanese button texts, callable from any thread.
#pragma once

#include <QPointer>
#include <QSize>
#include <functional>
#include <string>
#include <vector>

#include "host/MessageBox.h"
#include "host_qt/FrameworkApi.h"

class QCoreApplication;
class QMessageBox;
class QWidget;

namespace host_qt {

// Loads Qt's own Japanese texts (the standard buttons' "キャンセル", "はい", ...) from the
// installed Qt translations into app. False when they are not installed.
ZFX_API bool InstallJapaneseTranslations(QCoreApplication* app);

// Builds the box for text and flags, unshown: MB_OK, MB_OKCANCEL or MB_YESNO buttons, the
// stop, question, exclamation or information icon, the first or (MB_DEFBUTTON2) second button
// as default; parent may be nullptr. The box keeps flags as its property kFlagsProperty.
// Non-empty details go into the box's details area (QMessageBox::detailedText), which the user
// opens with its "show details" button; with empty details the box has none.
inline constexpr char kFlagsProperty[] = "messageBoxFlags";
ZFX_API QMessageBox* MakeMessageBox(const std::string& text, unsigned flags,
                                    const std::string& caption, QWidget* parent,
                                    const std::string& details = {});
// The answer (host::IDOK, IDCANCEL, IDYES, IDNO) of a box's clicked button; IDCANCEL for a
// box closed without one (Escape), IDOK for a box with only OK.
ZFX_API int AnswerOf(const QMessageBox& box);

// While one lives, a QtMessageBox does not run its box: it builds the real box and hands it
// to the responder, which returns the answer (a test: it looks at the box and picks a
// button). Responders nest: the newest one serves.
class ZFX_API ScopedMessageBoxResponder {
 public:
  explicit ScopedMessageBoxResponder(std::function<int(QMessageBox&)> responder);
  ~ScopedMessageBoxResponder();
  ScopedMessageBoxResponder(const ScopedMessageBoxResponder&) = delete;
  ScopedMessageBoxResponder& operator=(const ScopedMessageBoxResponder&) = delete;

  // Runs the newest responder on box; false (and *answer untouched) when none lives.
  static bool Respond(QMessageBox& box, int* answer);

 private:
  std::function<int(QMessageBox&)> m_responder;
  ScopedMessageBoxResponder* m_pOuter;
};

// A scripted responder for tests: records what each box showed and clicks the scripted
// buttons in turn; when the script is used up it clicks the default button.
class ZFX_API ScriptedMessageBoxResponder {
 public:
  struct Shown {
    std::string text;
    std::string details;               // the box's details area; empty when it has none
    unsigned flags;                    // the flags the box was made from
    std::vector<std::string> buttons;  // button texts, left to right as the user reads them
    std::string defaultButton;         // text of the default button
    int icon;                          // QMessageBox::Icon
    QSize picture;                     // of the picture beside the text; empty when none
  };
  ScriptedMessageBoxResponder();
  void Answer(int answer) { m_answers.push_back(answer); }
  const std::vector<Shown>& Boxes() const { return m_boxes; }

 private:
  int Respond(QMessageBox& box);
  std::vector<int> m_answers;
  size_t m_nNext = 0;
  std::vector<Shown> m_boxes;
  ScopedMessageBoxResponder m_scope;
};

// Real message boxes on the user-interface thread; a call from a worker waits there for it.
class ZFX_API QtMessageBox : public host::IMessageBox {
 public:
  // caption: the title of every box; parent: the window the boxes belong to (may be nullptr).
  explicit QtMessageBox(std::string caption, QWidget* parent = nullptr);
  int Show(const std::string& text, unsigned flags) override;
  int ShowDetails(const std::string& text, const std::string& details, unsigned flags) override;
  // The picture beside the text (AddPicture); a picture that cannot be read is left out.
  int ShowDetailsAndPicture(const std::string& text, const std::string& details,
                            const std::string& png, unsigned flags) override;

 private:
  std::string m_strCaption;
  QPointer<QWidget> m_pParent;
};

}  // namespace host_qt
