#pragma once
// Documents and what they know of their views (Qt Core: a document holds data, its
// views are widgets of the UI layer). A view changes the document and tells the others
// with UpdateAllViews(sender, hint, object); each view's OnUpdate gets the hint number
// and an optional hint object (a HintObject subclass, e.g. a veto that a view sets).
// A document is a QObject: its modified flag and its title each come with a signal, so
// that views and the frame follow them without asking.
#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/commands.h"
#include "platform/messages.h"
#include "platform/platform_core_export.h"

namespace platform {

class Document;
class DocTemplate;

// Base of the objects handed along with an update hint.
class PLATFORM_CORE_EXPORT HintObject {
 public:
  virtual ~HintObject();
};

class PLATFORM_CORE_EXPORT DocumentView {
 public:
  DocumentView() = default;
  virtual ~DocumentView();  // leaves its document
  DocumentView(const DocumentView&) = delete;
  DocumentView& operator=(const DocumentView&) = delete;

  Document* GetDocument() const { return document_; }
  // The document changed; sender is the view that changed it (null: the document).
  virtual void OnUpdate(DocumentView* sender, LPARAM hint, HintObject* hintObject) = 0;

 private:
  friend class Document;
  Document* document_ = nullptr;
};

class PLATFORM_CORE_EXPORT Document : public QObject, public CommandTarget {
  Q_OBJECT
 public:
  Document();
  ~Document() override;  // its views stay, without a document

  // Views in the order they were added. A view belongs to one document at a time.
  void AddView(DocumentView* view);
  void RemoveView(DocumentView* view);
  const std::vector<DocumentView*>& views() const { return views_; }
  DocumentView* firstView() const { return views_.empty() ? nullptr : views_.front(); }
  // Calls OnUpdate on every view but the sender.
  void UpdateAllViews(DocumentView* sender, LPARAM hint = 0, HintObject* hintObject = nullptr);
  // Deletes every view (views are windows owned elsewhere until then).
  void DeleteViews();

  QString GetTitle() const { return title_; }
  // Emits titleChanged when the title is a different one.
  void SetTitle(const QString& title);
  QString GetPathName() const { return path_; }
  void SetPathName(const QString& path) { path_ = path; }
  bool IsModified() const { return modified_; }
  // Emits modifiedChanged when the flag turns.
  void SetModifiedFlag(bool modified = true);
  DocTemplate* GetDocTemplate() const { return template_; }
  void setDocTemplate(DocTemplate* docTemplate) { template_ = docTemplate; }

  // A new, empty document: DeleteContents, no path, not modified. False refuses.
  virtual bool OnNewDocument();
  // Reading and writing: a document type overrides these (the base refuses, as it has
  // no data of its own to read or write). DocTemplate::OpenDocumentFile and DoSave keep
  // the path and clear the modified flag when they succeed.
  virtual bool OnOpenDocument(const QString& path);
  virtual bool OnSaveDocument(const QString& path);
  // Saves to `path` (empty: the document's own path). False when there is no path or
  // OnSaveDocument failed.
  bool DoSave(const QString& path = {});
  // Drops the data (before a new or opened document, and on close).
  virtual void DeleteContents();
  // Asked before the data is dropped; true lets it go. The base agrees.
  virtual bool SaveModified();

 signals:
  void modifiedChanged(bool modified);
  void titleChanged(const QString& title);

 private:
  std::vector<DocumentView*> views_;
  QString title_;
  QString path_;
  bool modified_ = false;
  DocTemplate* template_ = nullptr;
};

}  // namespace platform
