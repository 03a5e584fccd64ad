// Auto play in the viewer: the machine of autoPlay.ts fed with the viewer's navigation after every
// render, and the viewer's callbacks it answers through.

import { useEffect, useReducer, useRef, useState } from 'react';
import { useUiLocale } from '../overlays';
import { AUTO_PLAY_RETURN_TTS_TEXT, startUiTts, useSettledCommentTts, type SpeechPlayback } from '../speech';
import { forkReturnTarget, type Cuc, type CucViewer } from '../study';
import {
  BookAutoPlay,
  bookAutoPlayChoiceKey,
  bookAutoPlayKnownKeysFromPosition,
  bookAutoPlayStackVisitKeys,
  type AutoPlayTimers,
} from './autoPlay';

export { AUTO_PLAY_RETURN_TTS_TEXT };

export interface BookAutoPlayInput {
  enabled: boolean;
  itemId: number;
  /** The localised item the viewer navigates. */
  cuc: Cuc;
  viewer: () => CucViewer;
  /** The key of the spoken comment of the move shown (see `commentTtsKey`). */
  speechKey: string;
  /** The move shown has a comment (shown or not). */
  hasComment: boolean;
  timers?: AutoPlayTimers;
}

export interface BookAutoPlayState {
  running: boolean;
  /** Walking back to a fork: no comment counts and none is spoken. */
  returning: boolean;
  countdown: number;
  toggle: () => void;
  stop: () => void;
}

export function useBookAutoPlay(input: BookAutoPlayInput): BookAutoPlayState {
  const [running, setRunning] = useState(false);
  const [returning, setReturning] = useState(false);
  const [, rerender] = useReducer((n: number) => n + 1, 0);
  const locale = useUiLocale();
  const latest = useRef({ input, locale });
  latest.current = { input, locale };
  const announcement = useRef<SpeechPlayback | null>(null);

  const machine = useRef<BookAutoPlay | null>(null);
  if (!machine.current) {
    const v = () => latest.current.input.viewer();
    const cuc = () => latest.current.input.cuc;
    machine.current = new BookAutoPlay(
      {
        setStep: (n) => {
          if (n > v().step) setReturning(false);
          v().setStep(n);
        },
        onPickChoice: (i) => {
          const choice = v().branchChoices[i];
          if (!choice) return false;
          setReturning(false);
          v().pickChoice(choice);
          return true;
        },
        onReturnToFork: () => {
          setReturning(true);
          const t = forkReturnTarget(cuc(), v().gameIndex, v().stack);
          if (!t) return false;
          v().jumpTo(t.stack, t.step);
          return true;
        },
        onGetReturnTarget: () => forkReturnTarget(cuc(), v().gameIndex, v().stack),
        onStepBack: () => {
          setReturning(true);
          if (!v().canStepBack) return false;
          v().stepBack();
          return true;
        },
        onAnnounceReturn: () => {
          announcement.current = startUiTts({ locale: latest.current.locale, originalText: AUTO_PLAY_RETURN_TTS_TEXT });
          return announcement.current.done;
        },
        onResetLine: () => setReturning(false),
        onSeedKeys: () => {
          const { stack, gameIndex, branchChoices } = v();
          return {
            visited: bookAutoPlayStackVisitKeys(stack),
            known: bookAutoPlayKnownKeysFromPosition(cuc(), gameIndex, stack, branchChoices.map((c) => bookAutoPlayChoiceKey(stack, c))),
          };
        },
        onStop: () => setRunning(false),
        onIdle: () => {
          setReturning(false);
          announcement.current?.stop();
          announcement.current = null;
        },
        onChange: rerender,
      },
      input.timers,
    );
  }

  const speech = useSettledCommentTts(input.speechKey);
  const v = input.viewer();
  const snapshot = {
    enabled: input.enabled,
    running,
    itemId: input.itemId,
    step: v.step,
    maxStep: v.maxStep,
    stack: v.stack,
    atBranchPicker: v.showBranchPicker,
    choiceKeys: v.branchChoices.map((c) => bookAutoPlayChoiceKey(v.stack, c)),
    ttsSettled: speech.ttsSettled,
    playedAudio: speech.playedAudio,
    hasComment: input.hasComment && !returning,
  };
  // after every render: the machine compares with what it planned for and reschedules on a change
  useEffect(() => machine.current!.sync(snapshot));
  useEffect(
    () => () => {
      machine.current!.dispose();
      // the return announcement ends with the viewer
      announcement.current?.stop();
      announcement.current = null;
    },
    [],
  );

  return {
    running,
    returning,
    countdown: machine.current.waitSecondsLeft ?? 0,
    toggle: () => {
      if (running) {
        setRunning(false);
        return;
      }
      const cur = latest.current.input.viewer();
      if (cur.step >= cur.maxStep) cur.setStep(0);
      setRunning(true);
    },
    stop: () => setRunning(false),
  };
}
