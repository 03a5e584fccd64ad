// Every route's screen sits under this boundary: a render error shows a calm, translated screen inside
// the frame (tabs and header stay) instead of unmounting the whole interface.

import { Component, type ErrorInfo, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate } from 'react-router';
import { ThemedText } from '../../shell/theme/ThemedText';
import { MaxContentWidth, Spacing } from '../../shell/theme/tokens';
import { ModalActions } from '../../shell/widgets';

function RouteErrorScreen({ route }: { route: string }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const goBack = () => {
    const idx = (window.history.state as { idx?: number } | null)?.idx ?? 0;
    if (idx > 0) navigate(-1);
    else navigate('/', { replace: true });
  };
  return (
    <div
      role="alert"
      data-testid="route-error"
      style={{
        margin: 'auto',
        width: '100%',
        maxWidth: Math.min(MaxContentWidth, 480),
        padding: Spacing.four,
        display: 'flex',
        flexDirection: 'column',
        gap: Spacing.three,
        boxSizing: 'border-box',
      }}
    >
      <ThemedText type="subtitle">{t('common.errorTitle')}</ThemedText>
      <ThemedText themeColor="textSecondary">{t('common.errorBody')}</ThemedText>
      <ThemedText type="code" themeColor="textSecondary" data-testid="route-error-path" style={{ overflowWrap: 'anywhere' }}>
        {route}
      </ThemedText>
      <ModalActions
        onCancel={goBack}
        cancelLabel={t('common.back')}
        primaryLabel={t('common.reload')}
        onPrimary={() => window.location.reload()}
      />
    </div>
  );
}

interface BoundaryProps {
  route: string;
  children: ReactNode;
}

interface BoundaryState {
  route: string;
  failed: boolean;
}

class Boundary extends Component<BoundaryProps, BoundaryState> {
  state: BoundaryState = { route: this.props.route, failed: false };

  // another route (Back, a tab) is drawn afresh
  static getDerivedStateFromProps(props: BoundaryProps, state: BoundaryState): Partial<BoundaryState> | null {
    return props.route !== state.route ? { route: props.route, failed: false } : null;
  }

  static getDerivedStateFromError(): Partial<BoundaryState> {
    return { failed: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error(`screen ${this.props.route} failed`, error, info.componentStack);
  }

  render(): ReactNode {
    return this.state.failed ? <RouteErrorScreen route={this.props.route} /> : this.props.children;
  }
}

/** Catches render errors of the screen inside; leaving the route clears the error. */
export function RouteErrorBoundary({ children }: { children: ReactNode }) {
  const location = useLocation();
  return <Boundary route={location.pathname + location.search}>{children}</Boundary>;
}
