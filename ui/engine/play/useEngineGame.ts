// The React adapter of the game controller: one controller per mounted game, fed with the screen's
// options, on its own engine channel.

import { useEffect, useMemo, useSyncExternalStore } from 'react';
import { openEngineChannel } from '../client/channel';
import { EngineGameController, type EngineGameOptions, type EngineGameSnapshot } from './controller';

export interface EngineGame extends EngineGameSnapshot {
  onSquarePress: EngineGameController['onSquarePress'];
  newGame: () => void;
  undo: () => void;
  requestHint: () => void;
  clearHint: () => void;
  continueCoach: () => void;
  revealCoachBetter: () => void;
}

/** A game for the lifetime of the calling component; change the key to start a fresh one. */
export function useEngineGame(options: EngineGameOptions): EngineGame {
  // eslint-disable-next-line react-hooks/exhaustive-deps -- the start position belongs to the game
  const controller = useMemo(() => new EngineGameController(options), []);

  useEffect(() => {
    const channel = openEngineChannel({ onError: (message) => controller.onEngineError(message) });
    controller.start(channel);
    return () => controller.dispose();
  }, [controller]);

  const { engineSides, coachEnabled, hintMultiPv, moveTimeMs, searchDepth, engineMoveMultiPv } = options;
  useEffect(() => {
    controller.setOptions({ engineSides, coachEnabled, hintMultiPv, moveTimeMs, searchDepth, engineMoveMultiPv });
  }, [controller, engineSides, coachEnabled, hintMultiPv, moveTimeMs, searchDepth, engineMoveMultiPv]);

  const snapshot = useSyncExternalStore(controller.subscribe, controller.getSnapshot);
  return {
    ...snapshot,
    onSquarePress: controller.onSquarePress,
    newGame: controller.newGame,
    undo: controller.undo,
    requestHint: controller.requestHint,
    clearHint: controller.clearHint,
    continueCoach: controller.continueCoach,
    revealCoachBetter: controller.revealCoachBetter,
  };
}
