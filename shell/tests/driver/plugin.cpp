// The test driver of the real desktop program: a plug-in that orvo loads only when the
// variable ORVO_TEST_DRIVER names it (see runDesktop). It answers the program's message
// boxes from a script the test sends, and takes requests on the local socket named by
// ORVO_TEST_DRIVER_SOCKET: one JSON object per line in, one per line out. Requests that
// open windows (menu commands, clicks, accepting a dialog) run after the answer, so that
// the test can go on talking to the program while a modal dialog runs.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHelpEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <cstdio>
#include <deque>

#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/view.h"

namespace {

// Brings a menu or button text to the form a test writes: the shortcut after a tab, the mnemonic
// signs and outer spaces are dropped. "&Open...\tCtrl+O" becomes "Open...".
QString plain(QString text) {
  text = text.section(u'\t', 0, 0);
  text.remove(u'&');
  return text.trimmed();
}

// Null when there is no main window or it is of another kind, so callers check the result before
// they use it.
platform::FrameWindow* frame() { return dynamic_cast<platform::FrameWindow*>(platform::mainWindowTarget()); }

// The window the person would be looking at: a modal dialog, else the main window.
QWidget* modal() { return QApplication::activeModalWidget(); }

QJsonObject describeWidget(const QWidget* w) {
  QJsonObject out;
  out["class"] = QString::fromLatin1(w->metaObject()->className());
  out["id"] = platform::controlId(w);
  if (!w->objectName().isEmpty()) out["name"] = w->objectName();
  out["enabled"] = w->isEnabled();
  out["visible"] = w->isVisible();
  // The position is relative to the widget's own window, not to its parent, so rectangles of
  // controls at different depths can be compared. For a window itself it is 0, 0.
  const QRect r(w->mapTo(w->window(), QPoint(0, 0)), w->size());
  out["rect"] = QJsonArray{r.x(), r.y(), r.width(), r.height()};
  // The first class that fits decides where the text comes from. A widget that is none of these
  // gets no "text" entry, which a test can tell from an empty text.
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
    out["text"] = plain(b->text());
    // "checked" is given for checkable buttons alone; for a plain push button the entry is
    // missing, not false.
    if (b->isCheckable()) out["checked"] = b->isChecked();
  } else if (auto* c = qobject_cast<const QComboBox*>(w)) {
    out["text"] = c->currentText();
    QJsonArray items;
    for (int i = 0; i < c->count(); ++i) items.append(c->itemText(i));
    out["items"] = items;
  } else if (auto* e = qobject_cast<const QLineEdit*>(w)) {
    out["text"] = e->text();
  } else if (auto* t = qobject_cast<const QTextEdit*>(w)) {
    out["text"] = t->toPlainText();
  } else if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) {
    out["text"] = p->toPlainText();
  } else if (auto* l = qobject_cast<const QLabel*>(w)) {
    out["text"] = l->text();
  }
  return out;
}

// The controls of a window that carry a control id or an object name, and its item views.
QJsonArray describeControls(const QWidget* top) {
  QJsonArray out;
  // findChildren goes through all levels, so the result is one flat list in which nested controls
  // stand beside their containers.
  for (const QWidget* w : top->findChildren<QWidget*>()) {
    if (platform::controlId(w) == 0 && w->objectName().isEmpty()) continue;
    // Names that begin with qt_ belong to parts Qt makes for itself, such as the viewport of a
    // scroll area, and would only clutter the answer.
    if (w->objectName().startsWith(QLatin1String("qt_"))) continue;
    out.append(describeWidget(w));
  }
  return out;
}

// The rows an item view lists (its first column under its root), as shown.
QJsonArray listedRows(const QAbstractItemView* view) {
  QJsonArray out;
  const QAbstractItemModel* model = view->model();
  if (!model) return out;
  // Rows are counted under the view's root index because a file model holds the whole tree, while
  // the view shows a single folder of it.
  for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
    out.append(model->index(row, 0, view->rootIndex()).data().toString());
  return out;
}

QJsonObject describeFileDialog(const QFileDialog* d) {
  QJsonObject out;
  out["filters"] = QJsonArray::fromStringList(d->nameFilters());
  out["selectedFilter"] = d->selectedNameFilter();
  out["directory"] = d->directory().absolutePath();
  // Model and list are found as children of Qt's own file dialog. Without them "loaded" is false.
  // The recorded path must equal the current directory, so after a change of folder the dialog
  // counts as not loaded until the new one has been read.
  auto* model = d->findChild<QFileSystemModel*>();
  auto* list = d->findChild<QAbstractItemView*>(QStringLiteral("listView"));
  // The folder's entries are read in the background: "loaded" tells when they are all in.
  out["loaded"] =
      model && list && model->property("orvoDriverLoaded").toString() == d->directory().absolutePath();
  if (list) out["files"] = listedRows(list);
  return out;
}

QJsonObject describeWindow(QWidget* w) {
  QJsonObject out = describeWidget(w);
  out["title"] = w->windowTitle();
  if (auto* files = qobject_cast<QFileDialog*>(w)) out["fileDialog"] = describeFileDialog(files);
  out["controls"] = describeControls(w);
  return out;
}

// Accepts a null window, so the caller can pass on whatever it found.
QWidget* findById(QWidget* top, int id) { return top ? platform::findControl(top, id) : nullptr; }

class Driver : public QObject {
 public:
  explicit Driver(QObject* parent) : QObject(parent) {
    // The hooks are in place before the socket listens, so a test that has connected can rely on
    // them. The earlier hooks are kept for the destructor to put back.
    previousAnswerer_ = platform::setMessageBoxAnswerer(
        [this](const platform::MessageBoxRequest& r) { return answerBox(r); });
    previousBeep_ = platform::setMessageBeepObserver([this](unsigned type) { beeps_.append(int(type)); });
    // Folders shown by a file dialog: a model says when it has read one.
    qApp->installEventFilter(this);
    // The socket is opened for the user who runs the program and for no other account.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = qEnvironmentVariable("ORVO_TEST_DRIVER_SOCKET");
    // A program that was killed can leave its socket behind under the same name, and listening
    // would then fail.
    QLocalServer::removeServer(name);
    if (!server_.listen(name)) qFatal("orvo test driver: cannot listen on %s", qPrintable(name));
    connect(&server_, &QLocalServer::newConnection, this, [this] {
      // One signal may stand for several waiting connections, so they are taken until none is
      // left.
      while (QLocalSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { serve(socket); });
      }
    });
  }

  // The hooks go back before the plug-in's code is unloaded with the program's end.
  ~Driver() override {
    platform::setMessageBoxAnswerer(std::move(previousAnswerer_));
    platform::setMessageBeepObserver(std::move(previousBeep_));
  }

 protected:
  // Installed on the application, this sees the events of all its objects. It picks out file
  // dialogs as they appear and passes everything on, so the program behaves as without it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* dialog = qobject_cast<QFileDialog*>(watched)) watchFolders(dialog);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void watchFolders(QFileDialog* dialog) {
    auto* model = dialog->findChild<QFileSystemModel*>();
    // A dialog may be shown more than once. The mark on the model keeps a second connection from
    // being made.
    if (!model || model->property("orvoDriverWatched").toBool()) return;
    model->setProperty("orvoDriverWatched", true);
    // The model is the context of its own connection, so the captured pointer cannot be used after
    // the model is gone. The property holds the last folder read, not a list of them.
    connect(model, &QFileSystemModel::directoryLoaded, model,
            [model](const QString& path) { model->setProperty("orvoDriverLoaded", path); });
  }

  // Gives each message box its answer without showing it. Only the front of the script is
  // compared, so expected boxes must come in the order they were sent. With "save" waiting in
  // front, a box that asks about deleting gets its default answer and is noted as not expected,
  // while "save" stays in place.
  int answerBox(const platform::MessageBoxRequest& request) {
    QJsonObject box{{"text", request.text}, {"caption", request.caption}, {"type", int(request.type)}};
    int answer = platform::messageBoxDefaultAnswer(request.type);
    if (!script_.empty() && request.text.contains(script_.front().first)) {
      answer = script_.front().second;
      script_.pop_front();
      box["expected"] = true;
    } else {
      box["expected"] = false;
    }
    box["answer"] = answer;
    boxes_.append(box);
    // Also on the error output, for a test that reads it after the program ended.
    std::fprintf(stderr, "orvo-test-driver box: %s\n",
                 QJsonDocument(box).toJson(QJsonDocument::Compact).constData());
    std::fflush(stderr);
    return answer;
  }

  void serve(QLocalSocket* socket) {
    // The socket signals bytes, not lines: several requests may have arrived at once, or half of
    // one. Whole lines are answered in order, and the rest waits for the next signal.
    while (socket->canReadLine()) {
      // A line that is no JSON object becomes an empty one and is answered as an unknown request,
      // so the test still gets its line back.
      const QJsonObject request = QJsonDocument::fromJson(socket->readLine()).object();
      QJsonObject reply = handle(request);
      // Handlers set "ok" when they fail, so an empty result counts as success here.
      if (!reply.contains("ok")) reply["ok"] = true;
      socket->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
      socket->flush();
    }
  }

  static QJsonObject failure(const QString& why) { return {{"ok", false}, {"error", why}}; }

  // Runs an action after the answer went out, as a person's input would.
  static void later(std::function<void()> action) { QTimer::singleShot(0, qApp, std::move(action)); }

  // Finds the handler for the verb. Whatever can be checked at once is checked before the answer,
  // such as a missing window or dialog; actions that may open a window are then handed to later().
  // An "ok" for those therefore means that the action was started, not that it has finished.
  QJsonObject handle(const QJsonObject& r) {
    const QString verb = r["do"].toString();
    if (verb == "state") return state();
    if (verb == "expect-box") {
      // A request without an "answer" number is taken as IDOK. The entry goes to the end of the
      // script, behind those still waiting.
      script_.emplace_back(r["text"].toString(), r["answer"].toInt(platform::IDOK));
      return {};
    }
    if (verb == "menu") return menu(r["path"].toArray());
    if (verb == "command") {
      const auto id = uint32_t(r["id"].toInt());
      if (!frame()) return failure("no main window");
      // The frame is looked up again when the action runs, because it may have gone since the
      // answer.
      later([id] {
        if (auto* f = frame()) f->ExecuteCommand(id);
      });
      return {};
    }
    if (verb == "modal") {
      QWidget* w = modal();
      // With no modal window the entry is present and null. The client relies on this to tell
      // "none shown" from a failed request.
      return w ? QJsonObject{{"window", describeWindow(w)}} : QJsonObject{{"window", QJsonValue()}};
    }
    if (verb == "view") return view();
    if (verb == "choose-file")
      return chooseFile(r["filter"].toString(), r["name"].toString(), r["type"].toBool());
    if (verb == "click") return click(r["id"].toInt(), r["text"].toString());
    if (verb == "set-text") return setText(r["id"].toInt(), r["text"].toString());
    if (verb == "select-row") return selectRow(r["id"].toInt(), r["row"].toInt());
    if (verb == "accept" || verb == "reject") {
      // The guarded pointer turns null if the dialog is deleted before the action runs, and the
      // action then does nothing.
      QPointer<QDialog> dialog = qobject_cast<QDialog*>(modal());
      if (!dialog) return failure("no modal dialog");
      const bool accept = verb == "accept";
      later([dialog, accept] {
        if (dialog) accept ? dialog->accept() : dialog->reject();
      });
      return {};
    }
    if (verb == "keys") {
      // Keys go to the modal dialog first, since it blocks the other windows, then to the active
      // window, and to the main window when neither exists.
      QWidget* target = modal() ? modal() : QApplication::activeWindow();
      if (!target) target = dynamic_cast<QWidget*>(frame());
      if (!target) return failure("no window");
      const QKeySequence keys(r["keys"].toString());
      QPointer<QWidget> w = target;
      later([w, keys] {
        if (!w) return;
        // Shortcuts answer keys of the active window only, as for a person at the keyboard.
        w->window()->activateWindow();
        // If the window does not become active in time, this is written as a warning and the keys
        // are sent all the same.
        if (!QTest::qWaitForWindowActive(w->window())) qWarning("orvo test driver: the window is not active");
        // The focus widget gets the keys as it would from a keyboard; a window without one
        // receives them itself.
        QTest::keySequence(w->focusWidget() ? w->focusWidget() : w.data(), keys);
      });
      return {};
    }
    if (verb == "find-tooltip") return findToolTip(r["text"].toString());
    if (verb == "double-click") return doubleClick(r["x"].toInt(), r["y"].toInt());
    if (verb == "close") {
      auto* f = dynamic_cast<QWidget*>(frame());
      if (!f) return failure("no main window");
      later([f] { f->close(); });
      return {};
    }
    return failure("unknown request: " + verb);
  }

  QJsonObject state() const {
    QJsonObject out;
    out["boxes"] = boxes_;
    // The number of scripted answers no box has used yet. After a test that expected its boxes
    // exactly, it is 0.
    out["pendingBoxes"] = int(script_.size());
    out["beeps"] = beeps_;
    auto* f = dynamic_cast<QWidget*>(frame());
    out["mainWindow"] =
        f ? QJsonValue(QJsonObject{{"title", f->windowTitle()}, {"enabled", f->isEnabled()}}) : QJsonValue();
    // Null when no modal window shows, so an open dialog with an empty title can still be told
    // apart.
    out["modal"] = modal() ? QJsonValue(modal()->windowTitle()) : QJsonValue();
    return out;
  }

  QJsonObject view() const {
    platform::FrameWindow* f = frame();
    platform::View* v = f ? f->GetActiveView() : nullptr;
    if (!v) return failure("no active view");
    QJsonObject out = describeWidget(v);
    out["controls"] = describeControls(v);
    for (const QAbstractItemView* list : v->findChildren<QAbstractItemView*>()) {
      if (platform::controlId(list) == 0) continue;
      // The rows of each list are stored under its control id, so a list with id 12 is found as
      // "rows12". Lists without an id are passed over, because the test could not name them.
      out[QStringLiteral("rows%1").arg(platform::controlId(list))] = listedRows(list);
    }
    return out;
  }

  QJsonObject menu(const QJsonArray& path) {
    auto* window = dynamic_cast<QMainWindow*>(frame());
    if (!window || path.isEmpty()) return failure("no main window or no path");
    QList<QAction*> actions = window->menuBar()->actions();
    QAction* found = nullptr;
    // Walks down the menus one step at a time. Each text is looked for in the current level only;
    // if two items there read the same, the later one is taken.
    for (const QJsonValue& step : path) {
      found = nullptr;
      for (QAction* a : actions)
        if (plain(a->text()) == step.toString()) found = a;
      if (!found) return failure("no menu item " + step.toString());
      if (found->menu()) {
        // A menu's items are brought up to date as when the person opens it.
        emit found->menu()->aboutToShow();
        // The items are read after the signal, since its handlers may have added, removed or
        // renamed some.
        actions = found->menu()->actions();
      }
    }
    // Tested after the menus on the path were brought up to date, so this is the state a person
    // would see on opening them.
    if (!found->isEnabled()) return failure("menu item disabled: " + plain(found->text()));
    QPointer<QAction> action = found;
    later([action] {
      if (action) action->trigger();
    });
    return {};
  }

  // Chooses a file in the shown file dialog as a person does: the file type from the
  // list, then the file among those the dialog lists for it (or, with "type", typed in
  // as a new name), then the accept button.
  QJsonObject chooseFile(const QString& filterStart, const QString& name, bool typed) {
    auto* dialog = qobject_cast<QFileDialog*>(modal());
    if (!dialog) return failure("no file dialog");
    if (!filterStart.isEmpty()) {
      QString chosen;
      // The start of the type's text is enough, so "Text" finds "Text files (*.txt)". The first
      // type that fits wins.
      for (const QString& f : dialog->nameFilters())
        if (f.startsWith(filterStart) && chosen.isEmpty()) chosen = f;
      if (chosen.isEmpty()) return failure("no file type " + filterStart);
      // A type that is already chosen is left alone. This is what lets the repeated request get
      // past this step after the first one was told to try again.
      if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
          types && types->currentText() != chosen) {
        const int row = types->findText(chosen);
        // Setting the index alone does not count as a choice by the user. The dialog follows the
        // activated signal, so it is sent by hand.
        types->setCurrentIndex(row);
        emit types->activated(row);
        // The list follows the new type on the event loop: the test asks again.
        if (!typed) return {{"ok", false}, {"retry", true}, {"error", "file type just chosen"}};
      }
    }
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit) return failure("file dialog without a name field");
    if (!typed) {
      const QJsonObject shown = describeFileDialog(dialog);
      if (!shown["loaded"].toBool())
        return {{"ok", false}, {"retry", true}, {"error", "folder not read yet"}};
      // "loaded" is true only when the list was found, so the pointer needs no check of its own.
      auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
      const QAbstractItemModel* model = list->model();
      QModelIndex found;
      for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, list->rootIndex());
        if (index.data().toString() == name) found = index;
      }
      // The answer carries the folder, the type and the files that were listed, so a failed test
      // shows why the name was missing. It has no "retry", because the folder has been read and
      // asking again would not help.
      if (!found.isValid())
        return {{"ok", false},
                {"error", "not listed: " + name},
                {"directory", shown["directory"]},
                {"filter", dialog->selectedNameFilter()},
                {"files", shown["files"]}};
      list->setCurrentIndex(found);
    } else {
      edit->setText(name);
    }
    QPointer<QFileDialog> d = dialog;
    later([d] {
      if (!d) return;
      // The button is looked for when the action runs and depends on the mode of the dialog, Save
      // or Open. If it is not there, the dialog is accepted directly.
      auto* box = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
      QPushButton* accept =
          box ? box->button(d->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                       : QDialogButtonBox::Open)
              : nullptr;
      if (accept)
        accept->click();
      else
        static_cast<QDialog*>(d.data())->accept();
    });
    return {};
  }

  // Finds the control a request means, in the modal window if there is one and else in the active
  // view. A nonzero id decides alone. Without one the text is compared with visible buttons, so
  // the hidden pages of a dialog cannot supply a button of the same name.
  QWidget* target(int id, const QString& text) const {
    QWidget* top = modal();
    if (!top) {
      platform::FrameWindow* f = frame();
      top = f ? f->GetActiveView() : nullptr;
    }
    if (!top) return nullptr;
    if (id) return findById(top, id);
    for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
      if (plain(b->text()) == text && b->isVisible()) return b;
    return nullptr;
  }

  QJsonObject click(int id, const QString& text) {
    QPointer<QAbstractButton> button = qobject_cast<QAbstractButton*>(target(id, text));
    if (!button) return failure(QStringLiteral("no button %1 %2").arg(id).arg(text));
    // Refused here because a click on a disabled button would do nothing and the test would wait
    // for an effect in vain.
    if (!button->isEnabled()) return failure("button disabled");
    later([button] {
      if (button) QTest::mouseClick(button, Qt::LeftButton);
    });
    return {};
  }

  QJsonObject setText(int id, const QString& text) {
    QWidget* w = target(id, QString());
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      e->setFocus();
      // The old text is selected so that the typed text replaces it. Typing sends the signals of
      // an edit by the user, which setting the text directly would not.
      e->selectAll();
      QTest::keyClicks(e, text);
      return {};
    }
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
      p->setFocus();
      p->selectAll();
      QTest::keyClicks(p, text);
      return {};
    }
    // For a combo box the text must be one of its items. As in the file dialog, activated is sent
    // by hand so that handlers of a user's choice run.
    if (auto* c = qobject_cast<QComboBox*>(w)) {
      const int row = c->findText(text);
      if (row < 0) return failure("no item " + text);
      c->setCurrentIndex(row);
      emit c->activated(row);
      return {};
    }
    return failure(QStringLiteral("no edit or list %1").arg(id));
  }

  QJsonObject selectRow(int id, int row) {
    auto* list = qobject_cast<QAbstractItemView*>(target(id, QString()));
    if (!list || !list->model() || row >= list->model()->rowCount(list->rootIndex()))
      return failure(QStringLiteral("no row %1 in %2").arg(row).arg(id));
    const QRect r = list->visualRect(list->model()->index(row, 0, list->rootIndex()));
    // visualRect() is in the coordinates of the viewport, so the click goes there and not to the
    // list, whose frame and headers would shift the point.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    return {};
  }

  // Where in the active view a tool tip with this text shows (the view's own coordinates).
  QJsonObject findToolTip(const QString& text) {
    platform::FrameWindow* f = frame();
    platform::View* v = f ? f->GetActiveView() : nullptr;
    if (!v) return failure("no active view");
    // Tries the view on a grid of four pixels, row by row, and gives the first point that answers
    // with the text. An area smaller than four pixels in either direction can fall between the
    // points.
    for (int y = 0; y < v->height(); y += 4) {
      for (int x = 0; x < v->width(); x += 4) {
        QWidget* child = v->childAt(x, y);
        // A point covered by a child is skipped, since the child would handle the tool tip there
        // and the view's own picture is what is searched.
        if (child) continue;
        QHelpEvent help(QEvent::ToolTip, QPoint(x, y), v->mapToGlobal(QPoint(x, y)));
        QApplication::sendEvent(v, &help);
        if (QToolTip::isVisible() && QToolTip::text() == text) {
          // The tip is taken down again, so that it cannot be mistaken for the result of a later
          // search.
          QToolTip::hideText();
          return {{"x", x}, {"y", y}};
        }
      }
    }
    return failure("no tool tip " + text);
  }

  QJsonObject doubleClick(int x, int y) {
    platform::FrameWindow* f = frame();
    QPointer<platform::View> v = f ? f->GetActiveView() : nullptr;
    if (!v) return failure("no active view");
    // A double click may open a dialog that runs its own loop, so it is sent after the answer.
    later([v, x, y] {
      if (v) QTest::mouseDClick(v, Qt::LeftButton, {}, QPoint(x, y));
    });
    return {};
  }

  platform::MessageBoxHook previousAnswerer_;
  platform::MessageBeepHook previousBeep_;
  QLocalServer server_;
  // Pairs of a text part and the answer to give, taken from the front as matching boxes appear.
  std::deque<std::pair<QString, int>> script_;
  // Boxes are added and never removed, so a test gets the whole history each time it asks for the
  // state. The beeps are kept in the same way.
  QJsonArray boxes_;
  QJsonArray beeps_;
};

}  // namespace

// C linkage and default visibility keep this name plain and exported, so the program can find it
// in the loaded library.
extern "C" __attribute__((visibility("default"))) void OrvoTestDriverStart() {
  // Lives as long as the application, which owns it.
  new Driver(qApp);
}
