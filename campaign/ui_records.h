// Hands the widgets' pop-ups the campaign's records: army units, unit types and
// their prices, upgrades, officers.
#pragma once

void campaign_connect_ui();
