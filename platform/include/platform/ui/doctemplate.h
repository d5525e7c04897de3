#pragma once
// A document template: makes a program's (or module's) documents and views. It keeps
// one document in the usual single-document use: OpenDocumentFile reuses it.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/commands.h"
#include "platform/ui/platform_ui_export.h"

class QWidget;

namespace platform {

class Document;
class View;

class PLATFORM_UI_EXPORT DocTemplate : public CommandTarget {
 public:
  // A factory hands over what it made; null when it could not make one.
  using DocumentFactory = std::function<std::unique_ptr<Document>()>;
  using ViewFactory = std::function<std::unique_ptr<View>()>;
  DocTemplate(uint32_t resourceId, DocumentFactory makeDocument, ViewFactory makeView);
  // Closes every document: its views are deleted, then the document.
  ~DocTemplate() override;
  DocTemplate(const DocTemplate&) = delete;
  DocTemplate& operator=(const DocTemplate&) = delete;

  uint32_t resourceId() const { return resourceId_; }

  // A new document of this template (owned by the template).
  Document* CreateNewDocument();
  // A new view of `document`, a child of `parent` carrying `controlId`; when the parent
  // is a frame window, it joins the frame's client area. The parent owns the view as a
  // widget; closing the document closes its views.
  View* CreateView(Document* document, QWidget* parent, int controlId);
  // Opens `path` into the template's document (made when there is none), or starts a
  // new document when path is empty. The document may refuse to drop its data
  // (SaveModified) or fail to read; then null. On success its views get
  // OnInitialUpdate.
  Document* OpenDocumentFile(const QString& path);

  std::vector<Document*> documents() const;
  // Closes one document (views first) and forgets it.
  void CloseDocument(Document* document);

 private:
  uint32_t resourceId_;
  DocumentFactory makeDocument_;
  ViewFactory makeView_;
  std::vector<std::unique_ptr<Document>> documents_;
};

}  // namespace platform
