// The recognition dialog's state for one editor screen, over the real host.

import { useEffect, useRef, useSyncExternalStore } from 'react';
import type { Board } from '../../board/rules/model';
import { readHostBlob } from '../../shell/bridge/blob';
import { type RecognitionFlow, type RecognitionState, createRecognitionFlow } from './flow';
import { recognitionHost, recognitionModels } from './hostBridge';

export interface BoardRecognition extends RecognitionState {
  openModal: () => void;
  closeModal: () => void;
  pickLibrary: () => void;
  pickCamera: () => void;
  pasteClipboard: () => void;
  cancelCrop: () => void;
  confirmCrop: (jpeg: Blob) => void;
  isDesktop: true;
}

export function useBoardRecognition({ replaceBoard }: { replaceBoard: (board: Board) => void }): BoardRecognition {
  const latest = useRef(replaceBoard);
  latest.current = replaceBoard;
  const flow = useRef<RecognitionFlow | null>(null);
  if (!flow.current) {
    flow.current = createRecognitionFlow({
      host: recognitionHost,
      models: recognitionModels,
      replaceBoard: (board) => latest.current(board),
      readBlob: readHostBlob,
      createObjectURL: (blob) => URL.createObjectURL(blob),
      revokeObjectURL: (url) => URL.revokeObjectURL(url),
    });
  }
  const f = flow.current;
  const state = useSyncExternalStore(f.subscribe, f.getState, f.getState);
  // Leaving the screen ignores a running recognition and frees the crop.
  useEffect(() => () => f.closeModal(), [f]);
  return {
    ...state,
    openModal: f.openModal,
    closeModal: f.closeModal,
    pickLibrary: () => void f.pickLibrary(),
    pickCamera: () => void f.pasteClipboard(),
    pasteClipboard: () => void f.pasteClipboard(),
    cancelCrop: f.cancelCrop,
    confirmCrop: (jpeg) => void f.confirmCrop(jpeg),
    isDesktop: true,
  };
}
