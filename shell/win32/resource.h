// Resource and command numbers of the Win32 host, shared by quenlow.rc and the code.
#pragma once

#define QL_IDD_DOCK 102
#define QL_IDI_APP 128
#define QL_IDM_TRAY 129
#define QL_ID_PORTAL 32771
#define QL_ID_EXIT 32773

// The dialog template names this window class, so that the host's window procedure sees every
// message of the dialog from WM_CREATE on.
#define QL_DOCK_CLASS "QuenLowDock"
