#pragma once
// The application framework in one include: application object, document templates,
// documents and views, the frame window, commands.
#include "platform/application.h"
#include "platform/commands.h"
#include "platform/doctemplate.h"
#include "platform/document.h"
#include "platform/frame.h"
#include "platform/view.h"
