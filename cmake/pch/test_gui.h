// Precompiled into every widget test binary (see orvo_add_test): everything of the
// core set plus the Qt Gui and Widgets headers the widget tests use. QTest stays out: its
// headers read the per-target test-data folders, which would refuse the shared form.
#pragma once

#include "test_core.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>
