int e2e_placeholder;
