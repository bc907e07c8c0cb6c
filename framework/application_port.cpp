/*
 * Keeps a pointer to the application constructed last; its destructor clears it only while it is
 * still the current one.
 */
#include "framework/application_port.h"

namespace {

CApplicationPort* g_pCurrent = nullptr;

}  // namespace

CApplicationPort* CApplicationPort::Current() {
    return g_pCurrent;
}

CApplicationPort::CApplicationPort() {
    g_pCurrent = this;
}

CApplicationPort::~CApplicationPort() {
    if (g_pCurrent == this) g_pCurrent = nullptr;
}
