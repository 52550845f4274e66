// What the widgets' pop-ups show of the campaign: its army units and officers, the
// unit types and upgrades of the definition tables, and which types are available.
#pragma once
#include "platform/ui_help.h"

// The campaign's records as the pop-ups read them; records outside the tables, free
// army slots and officers who do not exist give nothing. A type's price is
// campaign_type_price.
extern const UiRecordSource campaign_records;

// Hands campaign_records to the pop-ups (ui_set_record_source).
void campaign_set_record_source();
