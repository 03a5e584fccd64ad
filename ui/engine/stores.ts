// The engine feature's persisted stores, registered when this module is imported.

import './client/engineSettings';
import './play/preferences';
import './history/historyStore';
