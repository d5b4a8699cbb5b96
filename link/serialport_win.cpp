#include "serialport.h"

#include "translation/systemerror.h"
#include "translation/translations.h"
#include "platform/widetext.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include <windows.h>

namespace arvel {

namespace {

HANDLE handleOf(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

int lastError() { return static_cast<int>(::GetLastError()); }

// 8 data bits, no parity, one stop bit, binary, no software flow control. DTR and RTS stay
// as the driver has them: usbser does not need them, and wine cannot report modem lines.
void lineSettings(DCB& dcb, uint32_t rate)
{
    dcb.BaudRate = rate;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
}

} // namespace

std::string TCommPort::defaultPortName() { return "\\\\.\\COM2"; }

void TCommPort::applyLineSettings(uint32_t rate)
{
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(handleOf(handle_), &dcb))
        throw ECommError(ECommError::BadBaudRate, lastError());
    lineSettings(dcb, rate);
    if (!::SetCommState(handleOf(handle_), &dcb))
        throw ECommError(ECommError::BadBaudRate, lastError());
}

void TCommPort::Open()
{
    if (isOpen())
        return;
    // Not shared, the existing device only, without overlapped I/O.
    const HANDLE h = ::CreateFileW(widen(portName_).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw ECommError(ECommError::OpenFailed, lastError());
    auto failClosing = [h](int code) {
        const int e = lastError();
        ::CloseHandle(h);
        throw ECommError(code, e);
    };
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(h, &dcb))
        failClosing(ECommError::GetStateFailed);
    lineSettings(dcb, baud_);
    if (!::SetCommState(h, &dcb))
        failClosing(ECommError::SetStateFailed);
    if (!::SetupComm(h, kBufferSize, kBufferSize))
        failClosing(ECommError::SetBuffersFailed);
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = kReadIntervalMs;
    t.ReadTotalTimeoutMultiplier = 100;
    t.ReadTotalTimeoutConstant = 15;
    t.WriteTotalTimeoutMultiplier = 2;
    t.WriteTotalTimeoutConstant = 250;
    if (!::SetCommTimeouts(h, &t))
        failClosing(ECommError::SetTimeoutsFailed);
    handle_ = reinterpret_cast<intptr_t>(h);
    head_ = tail_ = 0;
}

void TCommPort::Close()
{
    if (!isOpen())
        return;
    const HANDLE h = handleOf(handle_);
    handle_ = kClosed;
    head_ = tail_ = 0;
    if (!::CloseHandle(h))
        throw ECommError(ECommError::CloseFailed, lastError());
}

void TCommPort::FlushOutput()
{
    if (!isOpen())
        throw ECommError(ECommError::NotOpen, 0);
    if (!::FlushFileBuffers(handleOf(handle_)))
        throw ECommError(ECommError::FlushFailed, lastError());
}

void TCommPort::PutBytes(const uint8_t* data, size_t length)
{
    if (!isOpen())
        throw ECommError(ECommError::NotOpen, 0);
    size_t done = 0;
    while (done < length) {
        DWORD written = 0;
        const DWORD n = static_cast<DWORD>(std::min<size_t>(length - done, 1 << 16));
        if (!::WriteFile(handleOf(handle_), data + done, n, &written, nullptr))
            throw ECommError(ECommError::WriteFailed, lastError());
        // Fewer bytes than given: the write time-out passed.
        if (written == 0)
            throw ECommError(ECommError::WriteFailed, ERROR_TIMEOUT);
        done += written;
    }
}

// Moves what the driver holds into the buffer. With mayBlock, waits up to realMs for
// the first byte. Returns the number of bytes buffered; throws on a failed read.
size_t TCommPort::fillBuffer(bool mayBlock, int64_t realMs)
{
    if (!makeRoom())
        return tail_ - head_;
    const int64_t end = nowMs() + (mayBlock ? std::max<int64_t>(realMs, 0) : 0);
    for (;;) {
        COMSTAT stat{};
        DWORD errors = 0;
        if (!::ClearCommError(handleOf(handle_), &errors, &stat))
            throw ECommError(ECommError::ReadFailed, lastError());
        if (stat.cbInQue > 0) {
            // What is waiting comes at once; the read time-outs never apply.
            const DWORD want = static_cast<DWORD>(std::min<size_t>(stat.cbInQue, kBufferSize - tail_));
            DWORD got = 0;
            if (!::ReadFile(handleOf(handle_), buf_ + tail_, want, &got, nullptr))
                throw ECommError(ECommError::ReadFailed, lastError());
            tail_ += got;
            return tail_ - head_;
        }
        if (nowMs() >= end)
            return tail_ - head_;
        // The driver is asked again after 1 ms, as its status reports only what came.
        ::Sleep(1);
    }
}

size_t TCommPort::InputCount()
{
    if (!isOpen())
        throw ECommError(ECommError::NotOpen, 0);
    COMSTAT stat{};
    DWORD errors = 0;
    // Also clears the port's error state, so that a line error does not stop the reads.
    if (!::ClearCommError(handleOf(handle_), &errors, &stat))
        throw ECommError(ECommError::StatusFailed, lastError());
    return (tail_ - head_) + stat.cbInQue;
}

std::string describeOpenError(const std::string& portIn, int osError)
{
    // The user knows the port as COM7, not as the device path it is opened by.
    std::string port = portIn;
    if (port.rfind("\\\\.\\", 0) == 0)
        port.erase(0, 4);
    switch (osError) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        // A port another program holds is refused with "access denied" on Windows.
        return tr("win.port.busy", {port});
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_GEN_FAILURE:
        return tr("port.unplugged", {port});
    case 0:
        return tr("port.cannotopen", {port});
    default:
        return tr("port.cannotopenwhy", {port, windowsErrorText(static_cast<unsigned long>(osError))});
    }
}

} // namespace arvel
