// stretch
