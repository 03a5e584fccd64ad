// Registers the board's persisted stores for the start-up read-back (ui/app imports this eagerly).
import './skins/skinStore';
