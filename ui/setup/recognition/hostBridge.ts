// The real host behind the recognition models and flow: the command bridge, its events, the
// browser key-value store for the "models ready" flag.

import { hostGlobalPresent, invoke, listen } from '../../shell/bridge/host';
import { storageGetString, storageSetString } from '../../shell/persistence';
import { type RecognitionHost, createRecognitionModels } from './models';

export const recognitionHost: RecognitionHost = {
  invoke: (name, args) => invoke(name, args),
  listen: (event, handler) => listen(event, handler),
  isDesktop: () => {
    try {
      return hostGlobalPresent();
    } catch {
      return false;
    }
  },
  getFlag: (key) => storageGetString(key) ?? null,
  setFlag: (key, value) => storageSetString(key, value),
};

/** The one model manager of the interface. */
export const recognitionModels = createRecognitionModels(recognitionHost);
