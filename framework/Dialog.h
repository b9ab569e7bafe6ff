// Modal dialogs with a message map and control binding.
//
// A dialog class lists its handlers between BEGIN_MESSAGE_MAP and
// END_MESSAGE_MAP; the one dialog procedure below walks that table in order
// and calls the first entry that matches. Messages nobody handles, and
// handlers that call Default(), get the system's default dialog behaviour.
#pragma once

#include "framework/Wnd.h"

class CDialogEx;

using MessageHandler = LRESULT (*)(CDialogEx* dialog, UINT message, WPARAM wParam, LPARAM lParam);

struct MessageMapEntry {
    UINT message;  // WM_COMMAND for control notifications
    UINT code;     // notification code of a WM_COMMAND entry
    UINT id;       // control id of a WM_COMMAND entry
    MessageHandler handler;
};

// Stands for every WM_CTLCOLOR* message in a message map.
constexpr UINT kCtlColorMessages = 0x0019;

struct CDataExchange {
    HWND dialog;
};

void DDX_Control(CDataExchange* exchange, int id, CWnd& control);

class CDialogEx : public CWnd {
public:
    explicit CDialogEx(UINT templateId, CWnd* parent = nullptr);

    INT_PTR DoModal();
    void EndDialog(INT_PTR result) { ::EndDialog(m_hWnd, result); }

protected:
    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void DoDataExchange(CDataExchange*) {}
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    virtual const MessageMapEntry* GetMessageMap() const;

    // Asks for the system's default handling of the current message once the
    // handler returns (what a base-class handler does).
    void Default() { m_bDefault = true; }
    void OnPaint() { Default(); }
    void OnSysCommand(UINT, LPARAM) { Default(); }
    // The brush and colours the system would choose for the control.
    HBRUSH OnCtlColor(HDC, HWND, UINT);

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    const MessageMapEntry* FindEntry(UINT message, WPARAM wParam) const;

    UINT m_templateId;
    HWND m_hParent;
    bool m_bDefault = false;
    UINT m_currentMessage = 0;
    WPARAM m_currentWParam = 0;
    LPARAM m_currentLParam = 0;
};

#define DECLARE_MESSAGE_MAP() \
protected:                    \
    const MessageMapEntry* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)           \
    const MessageMapEntry* theClass::GetMessageMap() const \
    {                                                    \
        using ThisClass = theClass;                      \
        static const MessageMapEntry entries[] = {
#define END_MESSAGE_MAP()     \
    {0, 0, 0, nullptr}        \
    }                         \
    ;                         \
    return entries;           \
    }

#define MESSAGE_MAP_THUNK(body) \
    [](CDialogEx* self_, UINT message_, WPARAM wParam_, LPARAM lParam_) -> LRESULT { \
        ThisClass* self = static_cast<ThisClass*>(self_);                              \
        (void)self; (void)message_; (void)wParam_; (void)lParam_;                      \
        body;                                                                          \
    }

#define ON_COMMAND_CODE(code, id, memberFn) \
    {WM_COMMAND, code, id, MESSAGE_MAP_THUNK((self->*(memberFn))(); return 0)},
#define ON_BN_CLICKED(id, memberFn) ON_COMMAND_CODE(BN_CLICKED, id, memberFn)
#define ON_EN_CHANGE(id, memberFn) ON_COMMAND_CODE(EN_CHANGE, id, memberFn)

#define ON_MESSAGE(message, memberFn) \
    {message, 0, 0, MESSAGE_MAP_THUNK(return (self->*(memberFn))(wParam_, lParam_))},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, MESSAGE_MAP_THUNK(self->OnPaint(); return 0)},
#define ON_WM_SYSCOMMAND() \
    {WM_SYSCOMMAND, 0, 0, MESSAGE_MAP_THUNK(self->OnSysCommand(static_cast<UINT>(wParam_), lParam_); return 0)},
#define ON_WM_QUERYDRAGICON() \
    {WM_QUERYDRAGICON, 0, 0, MESSAGE_MAP_THUNK(return reinterpret_cast<LRESULT>(self->OnQueryDragIcon()))},
#define ON_WM_CTLCOLOR()                                                                          \
    {kCtlColorMessages, 0, 0,                                                                     \
     MESSAGE_MAP_THUNK(return reinterpret_cast<LRESULT>(self->OnCtlColor(                         \
         reinterpret_cast<HDC>(wParam_), reinterpret_cast<HWND>(lParam_), message_ - WM_CTLCOLORMSGBOX)))},
