Dusk patrols have crossed the Tarn at Ashford. Good luck, commander.
