#pragma once
/* webuninst: the uninstall hook of the Skeinlink add-on. The add-on's uninstaller loads
   the library by path and calls its two exports by name, in this order, before and
   after it removes the add-on. */
#include <stdint.h>

#if defined(WEBUNINST_BUILDING)
#define WEBUNINST_API __attribute__((visibility("default")))
#else
#define WEBUNINST_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* owner: the uninstaller's window (a QWidget*), which owns the warning dialog; may be
   null. The other two arguments are not used. Answers 0 to go on with the uninstall,
   -1 to stop it. */
WEBUNINST_API int32_t UninstInitialize(void* owner, intptr_t reserved1, intptr_t reserved2);
/* Called at the end of the uninstall; does nothing and answers 0. */
WEBUNINST_API int32_t UninstUnInitialize(intptr_t reserved1, intptr_t reserved2, intptr_t reserved3);

typedef int32_t (*UninstInitializeFn)(void*, intptr_t, intptr_t);
typedef int32_t (*UninstUnInitializeFn)(intptr_t, intptr_t, intptr_t);

#ifdef __cplusplus
}
#endif
