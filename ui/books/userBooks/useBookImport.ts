// The import as a hook for the add-book screen: busy while it runs, with its progress and a way to stop
// it, and its notice and problems afterwards.

import { useCallback, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { type ImportProblem, chooseHostFolder, chooseWithFileInput } from '../../setup/import';
import { readHostBlob } from '../../shell/bridge/blob';
import { invoke } from '../../shell/bridge/host';
import { isHostRuntime } from '../../shell/persistence';
import { startBookReader } from './import/bookReader';
import { type ImportNotice, type ImportProgress, importBook } from './importBook';
import { useUserBooksStore } from './store';
import type { UserBook } from './types';

export interface BookImport {
  notice: ImportNotice | null;
  problems: ImportProblem[];
  busy: boolean;
  /** How far the running import has come (null before its files are chosen). */
  progress: ImportProgress | null;
  pickFiles: () => Promise<UserBook | null>;
  pickFolder: () => Promise<UserBook | null>;
  /** Stops the running import's reading; nothing is stored. */
  cancel: () => void;
}

/** `onCreated` hears of each new book with what the import could not read. */
export function useBookImport(onCreated?: (book: UserBook, problems: ImportProblem[]) => void): BookImport {
  const { t } = useTranslation();
  const [notice, setNotice] = useState<ImportNotice | null>(null);
  const [problems, setProblems] = useState<ImportProblem[]>([]);
  const [busy, setBusy] = useState(false);
  const [progress, setProgress] = useState<ImportProgress | null>(null);
  const running = useRef<AbortController | null>(null);

  const run = useCallback(
    async (folder: boolean): Promise<UserBook | null> => {
      if (running.current) return null;
      const controller = new AbortController();
      running.current = controller;
      setBusy(true);
      setNotice(null);
      setProblems([]);
      setProgress(null);
      try {
        // Inside the host a folder is listed and read by the host itself (the web view's own listing leaves
        // out names starting with "." and names that are not UTF-8).
        const choose = () =>
          folder && isHostRuntime() ? chooseHostFolder({ invoke, readBlob: readHostBlob }) : chooseWithFileInput(folder);
        const outcome = await importBook(folder, choose, {
          startReader: startBookReader,
          addBook: (prepared) => useUserBooksStore.getState().addBook(prepared),
          takenIds: () => useUserBooksStore.getState().books.map((b) => b.id),
          untitled: t('userBook.untitled'),
          onProgress: setProgress,
          signal: controller.signal,
        });
        setProblems(outcome.problems);
        if (outcome.ok) {
          onCreated?.(outcome.book, outcome.problems);
          return outcome.book;
        }
        setNotice(outcome.notice);
        return null;
      } catch {
        setNotice({ key: 'userBook.saveFailed' });
        return null;
      } finally {
        running.current = null;
        setBusy(false);
        setProgress(null);
      }
    },
    [t, onCreated],
  );

  return {
    notice,
    problems,
    busy,
    progress,
    pickFiles: useCallback(() => run(false), [run]),
    pickFolder: useCallback(() => run(true), [run]),
    cancel: useCallback(() => running.current?.abort(), []),
  };
}
