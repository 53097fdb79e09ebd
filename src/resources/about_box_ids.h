/*
 * Numbers one dialog and two of its controls for the code that includes them.
 */
#pragma once

#define IDD_ABOUT_BOX 215

#define IDC_ABOUT_VERSION 233
#define IDC_ABOUT_PRODUCT 280
