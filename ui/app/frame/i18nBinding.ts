// Starts the i18n instance (with the four string tables) that screens translate through.

import { initI18n } from '../../shell/i18n';

export function startI18n() {
  return initI18n();
}
