#pragma once

#define IDB_TOOLBOX 101  // the registration script names it
#define IDB_TOOLBAR 207
