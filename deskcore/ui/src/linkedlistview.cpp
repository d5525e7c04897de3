/*
 * Defines the view's destructor, which adds no cleanup of its own.
 */
#include "deskcore/ui/linkedlistview.h"

CLinkedListView::~CLinkedListView() = default;
