/*
 * Holds the one settings object that option parsing fills and the dialog reads.
 */
#include "launcher/core/config.h"

LauncherConfig launcher_config;
