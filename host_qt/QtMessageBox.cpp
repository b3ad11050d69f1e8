#include "host_qt/QtMessageBox.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include "host_qt/MessageBoxPicture.h"
#include "host_qt/UiThreadCheck.h"

namespace host_qt {

bool InstallJapaneseTranslations(QCoreApplication* app) {
  if (app == nullptr) return false;
  // Owned by the application: the texts are wanted for its whole life.
  auto* translator = new QTranslator(app);
  // The name is put together from prefix, separator and locale, so this finds a file such as
  // qtbase_ja.qm.
  if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // The application already owns the translator; without this an unloaded one would stay until
    // the application ends.
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

namespace {

ScopedMessageBoxResponder* g_pResponder = nullptr;  // the newest; message boxes are app-wide

}  // namespace

QMessageBox* MakeMessageBox(const std::string& text, unsigned flags, const std::string& caption,
                            QWidget* parent, const std::string& details) {
  auto* box = new QMessageBox(parent);
  box->setWindowTitle(QString::fromStdString(caption));
  box->setText(QString::fromStdString(text));
  box->setProperty(kFlagsProperty, flags);
  // The icon is one number in bits 4 to 7, not a set of independent bits, so the masked value is
  // compared whole.
  switch (flags & 0xF0) {
    case host::MB_ICONSTOP:
      box->setIcon(QMessageBox::Critical);
      break;
    case host::MB_ICONQUESTION:
      box->setIcon(QMessageBox::Question);
      break;
    case host::MB_ICONEXCLAMATION:
      box->setIcon(QMessageBox::Warning);
      break;
    case host::MB_ICONINFORMATION:
      box->setIcon(QMessageBox::Information);
      break;
    default:
      box->setIcon(QMessageBox::NoIcon);
      break;
  }
  QMessageBox::StandardButton first = QMessageBox::Ok;
  QMessageBox::StandardButton second = QMessageBox::NoButton;
  switch (flags & 0xF) {
    case host::MB_OKCANCEL:
      second = QMessageBox::Cancel;
      break;
    case host::MB_YESNO:
      first = QMessageBox::Yes;
      second = QMessageBox::No;
      break;
    default:
      break;
  }
  box->setStandardButtons(second == QMessageBox::NoButton ? first : (first | second));
  // MB_DEFBUTTON2 on a box with only OK is ignored, so OK stays the default.
  const bool useSecond = (flags & host::MB_DEFBUTTON2) != 0 && second != QMessageBox::NoButton;
  box->setDefaultButton(useSecond ? second : first);
  // Escape (and the close box) answers Cancel or No where the box has it, OK on a box with only
  // OK: the answer that keeps things as they are.
  box->setEscapeButton(second != QMessageBox::NoButton ? second : first);
  // Set last: the area brings a button of its own, which must not change the box's buttons.
  if (!details.empty()) box->setDetailedText(QString::fromStdString(details));
  return box;
}

int AnswerOf(const QMessageBox& box) {
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok:
      return host::IDOK;
    case QMessageBox::Cancel:
      return host::IDCANCEL;
    case QMessageBox::Yes:
      return host::IDYES;
    case QMessageBox::No:
      return host::IDNO;
    default:
      break;
  }
  // Reached when no standard button was clicked; a box whose only standard button is OK can give
  // no other answer.
  return box.standardButtons() == QMessageBox::Ok ? host::IDOK : host::IDCANCEL;
}

ScopedMessageBoxResponder::ScopedMessageBoxResponder(std::function<int(QMessageBox&)> responder)
    : m_responder(std::move(responder)), m_pOuter(g_pResponder) {
  g_pResponder = this;
}

ScopedMessageBoxResponder::~ScopedMessageBoxResponder() { g_pResponder = m_pOuter; }

bool ScopedMessageBoxResponder::Respond(QMessageBox& box, int* answer) {
  if (g_pResponder == nullptr) return false;
  *answer = g_pResponder->m_responder(box);
  return true;
}

// m_scope is the last member: the script and the records exist before the responder is registered
// and outlive its removal.
ScriptedMessageBoxResponder::ScriptedMessageBoxResponder()
    : m_scope([this](QMessageBox& box) { return Respond(box); }) {}

int ScriptedMessageBoxResponder::Respond(QMessageBox& box) {
  Shown shown;
  shown.text = box.text().toStdString();
  shown.details = box.detailedText().toStdString();
  shown.flags = box.property(kFlagsProperty).toUInt();
  shown.icon = box.icon();
  for (QAbstractButton* b : box.buttons()) shown.buttons.push_back(b->text().toStdString());
  if (box.defaultButton() != nullptr)
    shown.defaultButton = box.defaultButton()->text().toStdString();
  if (const QLabel* picture = PictureOf(box)) shown.picture = picture->pixmap().size();
  m_boxes.push_back(shown);
  QAbstractButton* click = box.defaultButton();
  if (m_nNext < m_answers.size()) {
    const int answer = m_answers[m_nNext++];
    const QMessageBox::StandardButton wanted = answer == host::IDOK       ? QMessageBox::Ok
                                               : answer == host::IDCANCEL ? QMessageBox::Cancel
                                               : answer == host::IDYES    ? QMessageBox::Yes
                                                                          : QMessageBox::No;
    click = box.button(wanted);
  }
  if (click != nullptr) click->click();
  return AnswerOf(box);
}

QtMessageBox::QtMessageBox(std::string caption, QWidget* parent)
    : m_strCaption(std::move(caption)), m_pParent(parent) {}

int QtMessageBox::Show(const std::string& text, unsigned flags) {
  return ShowDetails(text, {}, flags);
}

int QtMessageBox::ShowDetails(const std::string& text, const std::string& details, unsigned flags) {
  return ShowDetailsAndPicture(text, details, {}, flags);
}

int QtMessageBox::ShowDetailsAndPicture(const std::string& text, const std::string& details,
                                        const std::string& png, unsigned flags) {
  int answer = host::IDCANCEL;
  if (!IsOnUiThread()) {
    // Widgets live on the user-interface thread only; a worker's box would be a fault.
    qWarning("a message box was asked for off the user-interface thread: answered Cancel");
    return answer;
  }
  QMessageBox* box = MakeMessageBox(text, flags, m_strCaption, m_pParent.data(), details);
  if (!png.empty()) (void)AddPicture(*box, png);
  if (!ScopedMessageBoxResponder::Respond(*box, &answer)) {
    box->exec();
    answer = AnswerOf(*box);
  }
  delete box;
  return answer;
}

}  // namespace host_qt
