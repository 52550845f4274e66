Under cover of darkness, scout the marsh villages of Reedmere and destroy the enemy outposts. Good luck, commander.
