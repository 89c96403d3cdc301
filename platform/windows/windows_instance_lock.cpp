#include "platform/windows/windows_instance_lock.h"

#include <windows.h>

#include "platform/windows/wide_text.h"

namespace lumivel::windows {

// A mutex that cannot be made for another reason must not keep the user's
// screen saver from running: the program then runs without the lock.
bool SessionInstanceLock::AnotherCopyRunning() {
  if (mutex_) return false;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, (L"Local\\" + Wide(name_)).c_str());
  const DWORD error = GetLastError();
  if (!mutex) return error == ERROR_ACCESS_DENIED;  // one made by another account's copy
  if (error == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return true;
  }
  mutex_ = mutex;
  return false;
}

void SessionInstanceLock::Release() {
  if (mutex_) CloseHandle(mutex_);
  mutex_ = nullptr;
}

}  // namespace lumivel::windows
