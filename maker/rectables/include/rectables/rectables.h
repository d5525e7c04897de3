#pragma once
// Every table of the record-table library.
#include "rectables/address.h"
#include "rectables/basetable.h"
#include "rectables/calbook.h"
#include "rectables/category.h"
#include "rectables/expense.h"
#include "rectables/memo.h"
#include "rectables/repeat.h"
#include "rectables/rtypes.h"
#include "rectables/todo.h"
