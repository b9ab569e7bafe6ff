/*
 * Builds the About box from the IDD_ABOUTBOX template.
 */
#include "ui/AboutDlg.h"

#include "app/resource.h"

CAboutDlg::CAboutDlg() : CDialogEx(IDD_ABOUTBOX) {}

CAboutDlg::~CAboutDlg() = default;
