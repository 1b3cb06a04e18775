// Nothing of its own: the module is made of the add-on's core library.
