A convoy carrying the valley governor must reach Tern. Good luck, commander.
