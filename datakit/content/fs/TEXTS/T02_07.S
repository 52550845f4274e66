The railway cutting shelters enemy mortars that shell our lines. Good luck, commander.
