// The import as a hook for the add-book screen: busy while it runs, its notice and problems afterwards.

import { useCallback, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { type ImportProblem, chooseHostFolder, chooseWithFileInput, pickImportFiles, pickImportFolder } from '../../setup/import';
import { readHostBlob } from '../../shell/bridge/blob';
import { invoke } from '../../shell/bridge/host';
import { isHostRuntime } from '../../shell/persistence';
import { type ImportNotice, importBook } from './importBook';
import { saveUserBooksNow, useUserBooksStore } from './store';
import type { UserBook } from './types';

export interface BookImport {
  notice: ImportNotice | null;
  problems: ImportProblem[];
  busy: boolean;
  pickFiles: () => Promise<UserBook | null>;
  pickFolder: () => Promise<UserBook | null>;
}

/** `onCreated` hears of each new book with what the import could not read. */
export function useBookImport(onCreated?: (book: UserBook, problems: ImportProblem[]) => void): BookImport {
  const { t } = useTranslation();
  const [notice, setNotice] = useState<ImportNotice | null>(null);
  const [problems, setProblems] = useState<ImportProblem[]>([]);
  const [busy, setBusy] = useState(false);
  const running = useRef(false);

  const run = useCallback(
    async (folder: boolean): Promise<UserBook | null> => {
      if (running.current) return null;
      running.current = true;
      setBusy(true);
      setNotice(null);
      setProblems([]);
      try {
        const store = useUserBooksStore.getState();
        // Inside the host a folder is listed and read by the host itself (the web view's own listing leaves
        // out names starting with "." and names that are not UTF-8).
        const choose = () =>
          folder && isHostRuntime() ? chooseHostFolder({ invoke, readBlob: readHostBlob }) : chooseWithFileInput(folder);
        const outcome = await importBook(folder ? pickImportFolder : pickImportFiles, choose, folder, {
          createBook: store.createBook,
          removeBook: store.removeBook,
          save: saveUserBooksNow,
          untitled: t('userBook.untitled'),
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
        running.current = false;
        setBusy(false);
      }
    },
    [t, onCreated],
  );

  return {
    notice,
    problems,
    busy,
    pickFiles: useCallback(() => run(false), [run]),
    pickFolder: useCallback(() => run(true), [run]),
  };
}
