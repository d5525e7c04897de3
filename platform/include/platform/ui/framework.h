#pragma once
// The application framework in one include: application object, document templates,
// documents and views, the frame window, commands.
#include "platform/commands.h"
#include "platform/document.h"
#include "platform/ui/application.h"
#include "platform/ui/doctemplate.h"
#include "platform/ui/frame.h"
#include "platform/ui/view.h"
