// A page that shows the shared widgets over the wood, for browser checks and screenshots.
// Query parameters: theme (light | dark), lang (a locale code), dialog (text | confirm).

import '../../shell/theme/page.css';
import { StrictMode, useEffect, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { useTranslation } from 'react-i18next';
import { WoodAppShell, WoodScreen } from '../../shell/theme';
import { startPreviewPage } from '../../shell/testing/previewPage';
import { TextFieldDialog, ToolButton, useConfirmDialog } from '../../shell/widgets';

const params = new URLSearchParams(window.location.search);

function Preview() {
  const { t } = useTranslation();
  const [textOpen, setTextOpen] = useState(params.get('dialog') === 'text');
  const { confirm, dialog } = useConfirmDialog();
  useEffect(() => {
    if (params.get('dialog') === 'confirm') {
      void confirm({ title: t('boardSetup.savedDelete'), message: 'Vị trí 12 · 开局', confirmLabel: t('boardSetup.savedDelete'), destructive: true });
    }
  }, [confirm, t]);
  return (
    <WoodAppShell>
      <WoodScreen>
        <div style={{ display: 'flex', gap: 8, padding: 24 }}>
          <ToolButton icon="help-circle-outline" label="one" onPress={() => undefined} />
          <ToolButton icon="help-circle-outline" label="two" onPress={() => undefined} active />
          <ToolButton icon="chevron-forward" label="three" onPress={() => undefined} />
        </div>
        <TextFieldDialog
          visible={textOpen}
          title={t('boardSetup.savedRename')}
          initialValue="Thế cờ 1"
          placeholder={t('boardSetup.saveNamePlaceholder')}
          onCancel={() => setTextOpen(false)}
          onConfirm={() => setTextOpen(false)}
        />
        {dialog}
      </WoodScreen>
    </WoodAppShell>
  );
}

startPreviewPage(params, () =>
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <Preview />
    </StrictMode>,
  ),
);
